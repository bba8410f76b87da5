#include "create_options.h"

#include <array>
#include <cctype>

#include "zip/exclude_patterns.h"
#include "base/failure.h"
#include "header/licence_record.h"
#include "header/options.h"
#include "pe/version_info.h"
#include "zip/cipher.h"
#include "zip/password.h"
#include "zip/deflate_pieces.h"
#include "zip/lzma_encoding.h"
#include "zip/pack_pipeline.h"
#include "settings_file.h"

namespace {
constexpr const char* Packing = "Packing";
constexpr const char* Header = "Header settings";
constexpr const char* Signing = "Signing";
constexpr const char* Builds = "Sources and builds";
constexpr const char* Identity = "The product's icon and version";

// A size in bytes, with an optional k, M or G (1024, 1024², 1024³).
std::uint64_t ParseVolumeSize(const std::string& text) {
  std::string digits = text;
  std::uint64_t unit = 1;
  const std::string units = "kMG";
  if (!digits.empty() && units.find(digits.back()) != std::string::npos) {
    // The position in "kMG" gives the shift: in "2M" the M is at 1, so the unit is 1 << 20 and the
    // size 2,097,152. The letters count in this case only; a lower-case "m" stays in the digits.
    unit = std::uint64_t{1} << (10 * (units.find(digits.back()) + 1));
    digits.pop_back();
  }
  // A number of at most 32 bits times at most 2^30 stays below 2^62, so the 64-bit product cannot
  // wrap before the range check. "4G" gives 4,294,967,296, one more than the largest volume, and
  // is refused.
  const std::uint64_t size = ParseNumber(digits, 0xFFFFFFFF, "--volume-size") * unit;
  if (size < VolumeSet::SmallestVolume || size > 0xFFFFFFFF) {
    throw UsageError("--volume-size " + text + " is outside " +
                     std::to_string(VolumeSet::SmallestVolume) +
                     " bytes to 4 GiB - 1 (a volume must hold at least a local header)");
  }
  return size;
}

PackMethod ParseMethod(const std::string& text) {
  if (text == "deflate") return PackMethod::Deflate;
  if (text == "lzma") return PackMethod::Lzma;
  throw UsageError("--method takes deflate or lzma, not '" + text + "'");
}

// Texts as one, at compile time, for a help text made of shared pieces.
template <std::size_t A, std::size_t B, std::size_t C>
constexpr std::array<char, A + B + C - 2> Joined(const char (&a)[A], const char (&b)[B], const char (&c)[C]) {
  std::array<char, A + B + C - 2> joined{};
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < A; ++i) joined[at++] = a[i];
  for (std::size_t i = 0; i + 1 < B; ++i) joined[at++] = b[i];
  for (std::size_t i = 0; i < C; ++i) joined[at++] = c[i];
  return joined;
}

static_assert(EncoderMemoryLimit == 2ULL << 30, "the help of --method names the bound");
constexpr auto MethodHelp = Joined(
    "the compression method: deflate (default; every zip reader reads it) or lzma (zip method 14: ",
    LzmaTradeOff,
    "); with lzma, levels 1 to 9 are liblzma's presets 1 to 9, and 10 to 12 and --best preset 9 "
    "with its extreme flag; each file's dictionary is the smallest power of two not below its "
    "size, 64 KB to the preset's own (1 MB at 1 to 64 MB at 9); the encoders at work take at most "
    "2 GiB together, so that fewer run at once at high levels, and a file above 64 MB encodes on "
    "one thread");

ZipOffsets ParseOffsets(const std::string& text) {
  if (text == "keep") return ZipOffsets::Keep;
  if (text == "adjust") return ZipOffsets::Adjust;
  throw UsageError("--offsets takes keep or adjust, not '" + text + "'");
}

// Adds exclude patterns. One that begins with "!" would take an exclusion back in .gitignore,
// which create does not do: refused rather than read as a name ("\!" is the name's "!").
void AddExcludes(CreateSettings& settings, const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    if (pattern.empty()) throw UsageError("--exclude needs a pattern");
    // A pattern such as "\!name" begins with the backslash, passes this test and is stored
    // unchanged, backslash included.
    if (pattern.starts_with('!')) {
      throw UsageError("--exclude " + pattern + ": patterns that take an exclusion back (!) are "
                       "not supported; write \\! for a name that begins with !");
    }
    settings.Build.Excludes.push_back(pattern);
  }
}

// The header string of that id.
template <int Id>
void SetString(CreateSettings& settings, const std::string& value) {
  // The id is a template argument because Apply is a plain function pointer and has no room for a
  // captured value. Assigning means that a later use of the flag replaces an earlier one.
  settings.Build.Strings[Id] = value;
}

// A text of the version information, which Windows shows as UTF-16.
template <std::optional<std::string> VersionSettings::*Field>
void SetVersionText(CreateSettings& settings, const std::string& value) {
  settings.Version.*Field = value;
}

// A VERSION of the version information, checked as it is given.
template <std::optional<std::string> VersionSettings::*Field>
void SetVersion(CreateSettings& settings, const std::string& value, const char* flag) {
  ParseVersion(value, flag);
  settings.Version.*Field = value;
}

// The signing row of that index: the setting sfxpack sign takes, named with its create name.
template <std::size_t Index>
void ApplySigning(CreateSettings& settings, const std::string& value) {
  // SignOptions holds a pointer to the member of SignSettings that each setting fills, so one
  // template serves all signing rows.
  settings.Sign.*SignOptions[Index].Field = value;
}

// Builds a table row from a signing setting, with no short flag and not repeatable. It is
// constexpr because Table is a compile-time constant.
template <std::size_t Index>
constexpr CreateOption SigningRow() {
  const SignOption& row = SignOptions[Index];
  return {row.CreateName, nullptr, row.Value, false, Signing, row.Help, ApplySigning<Index>};
}

constexpr CreateOption Table[] = {
    {"level", nullptr, "N", false, Packing,
     "compression level 0 to 12, 0 to 9 also written -0 ... -9 (default 6; 0 stores; 10 to 12 "
     "parse near-optimally: smaller, and several times slower); files that do not shrink are "
     "stored",
     [](CreateSettings& s, const std::string& v) {
       s.Build.Level = static_cast<int>(ParseNumber(v, HighestLevel, "--level"));
     }},
    {"best", nullptr, nullptr, false, Packing,
     "level 12, the smallest output",
     [](CreateSettings& s, const std::string&) { s.Build.Level = HighestLevel; }},
    {"method", nullptr, "deflate|lzma", false, Packing, MethodHelp.data(),
     [](CreateSettings& s, const std::string& v) { s.Build.Method = ParseMethod(v); }},
    {"jobs", nullptr, "N", false, Packing,
     "threads that compress (default: the number of cores); the output is the same bytes "
     "whatever N is",
     [](CreateSettings& s, const std::string& v) {
       s.Build.Jobs = ParseNumber(v, 1024, "--jobs");
       if (s.Build.Jobs == 0) throw UsageError("--jobs takes 1 or more");
     }},
    {"password-file", nullptr, "F", false, Packing,
     "encrypts the packed files (AES-256 unless --encryption says otherwise), the password "
     "being the first line of F; 1 to 80 characters. Entries taken from a zip are copied as "
     "they are, encrypted or not",
     [](CreateSettings& s, const std::string& v) {
       s.Password = ReadPasswordFile(v);
       s.Build.Inputs.push_back(v);
     }},
    {"password", nullptr, "P", false, Packing,
     "the same with the password on the command line",
     [](CreateSettings& s, const std::string& v) { s.Password = v; }},
    {"encryption", nullptr, "C", false, Packing,
     "the cipher of a password: aes256 (the default), aes128, or zipcrypto, the traditional "
     "zip cipher, which is weak (it keeps out casual readers only) and is there for readers "
     "that know no AES: Info-ZIP unzip 6.0 and Windows' built-in zip folders (\"need PK "
     "compat. v5.1\")",
     [](CreateSettings& s, const std::string& v) { s.Encryption = ParseCipher(v, "--encryption"); }},
    {"zip", nullptr, "ZIP", true, Packing,
     "takes the entries of ZIP as they are, whatever its name",
     [](CreateSettings& s, const std::string& v) { s.Build.Zips.push_back(v); }},
    {"output", "-o", "OUT.exe", false, Packing,
     "the combined file to write",
     [](CreateSettings& s, const std::string& v) { s.OutPath = v; }},
    {"quiet", "-q", nullptr, false, Packing,
     "no warnings, notes, progress or summary line",
     [](CreateSettings& s, const std::string&) { s.Build.Quiet = true; }},
    {"stub", nullptr, "STUB.exe", false, Packing,
     "the stub (default: FWSFX19.exe beside sfxpack or in the installed share/fwsfx/)",
     [](CreateSettings& s, const std::string& v) { s.StubPath = v; }},
    {"languages", nullptr, nullptr, false, Packing,
     "the installed international stub FWSFX19_intl.exe instead (every language: English, "
     "German, French, Spanish; the user picks one at start); not with --stub",
     [](CreateSettings& s, const std::string&) { s.Languages = true; }},
    {"admin", nullptr, nullptr, false, Packing,
     "the combined file asks for administrator rights (its manifest requires them), for "
     "self-extractors that write under Program Files",
     [](CreateSettings& s, const std::string&) { s.Admin = true; }},
    {"volume-size", nullptr, "BYTES", false, Packing,
     "writes a spanned set: OUT.exe carries the header block and the central directory, the "
     "entries go into NAME001.zip, NAME002.zip, ... beside it (NAME: OUT's name without its "
     "extension), each at most BYTES long (k, M, G: 1024-fold)",
     [](CreateSettings& s, const std::string& v) { s.Build.Span.VolumeSize = ParseVolumeSize(v); }},
    {"disks", nullptr, nullptr, false, Packing,
     "with --volume-size: one folder NAME-diskNNN per removable disk holding NAME.zip, the "
     "last one also OUT.exe; prints the label each disk must carry (\"PKBACK# 001\", ...)",
     [](CreateSettings& s, const std::string&) { s.Build.Span.Disks = true; }},
    {"offsets", nullptr, "keep|adjust", false, Packing,
     "for one zip alone: keep its bytes as they are (default), or rewrite its offsets to count "
     "from the start of OUT.exe",
     [](CreateSettings& s, const std::string& v) {
       s.Offsets = ParseOffsets(v);
       s.OffsetsGiven = true;
     }},
    {"icon", nullptr, "FILE.ico", false, Identity,
     "the combined file's icon, also shown by its dialogs: the images of FILE.ico (any sizes and "
     "depths, PNG images too) replace the stub's; warns without a 16- and a 32-pixel image (the "
     "sizes the dialogs draw)",
     [](CreateSettings& s, const std::string& v) { s.IconPath = v; }},
    {"company", nullptr, "T", false, Identity,
     "the company in the version information (CompanyName) that Explorer's properties and "
     "deployment tools read; with any setting of this group the version information is written",
     SetVersionText<&VersionSettings::Company>},
    {"product-name", nullptr, "T", false, Identity,
     "the product's name (ProductName)",
     SetVersionText<&VersionSettings::ProductName>},
    {"product-version", nullptr, "VERSION", false, Identity,
     "the product's version, one to four numbers of 0 to 65535 separated by dots, such as 2.5.1: "
     "the text as given (ProductVersion) and the fixed version with zeros added (2.5.1.0); also "
     "the file version when that is not given",
     [](CreateSettings& s, const std::string& v) {
       SetVersion<&VersionSettings::ProductVersion>(s, v, "--product-version");
     }},
    {"file-version", nullptr, "VERSION", false, Identity,
     "the file's version (FileVersion), written as the product's; also the product version when "
     "that is not given; neither given: 0.0.0.0 and no version texts",
     [](CreateSettings& s, const std::string& v) {
       SetVersion<&VersionSettings::FileVersion>(s, v, "--file-version");
     }},
    {"file-description", nullptr, "T", false, Identity,
     "what the file is (FileDescription; the UAC prompt and Task Manager show it); default: the "
     "caption, unless it holds a %VARIABLE%",
     SetVersionText<&VersionSettings::FileDescription>},
    {"copyright", nullptr, "T", false, Identity,
     "the copyright notice (LegalCopyright); OriginalFilename is always OUT's name",
     SetVersionText<&VersionSettings::Copyright>},
    {"caption", nullptr, "T", false, Header,
     "the dialog's caption (UTF-8, as all header strings; empty means not set)",
     SetString<1>},
    {"destination", nullptr, "T", false, Header,
     "the destination folder the dialog proposes",
     SetString<2>},
    {"run", nullptr, "T", false, Header,
     "the command run after the extraction",
     SetString<3>},
    {"fallback", nullptr, "T", false, Header,
     "the destination used when a registry --destination (HKLM\\...) gives nothing; "
     "empty: the temporary folder",
     SetString<4>},
    {"start-message", nullptr, "T", false, Header,
     "the message shown before the dialog",
     SetString<5>},
    {"option", nullptr, "NAME", true, Header,
     "sets one option bit, names below",
     [](CreateSettings& s, const std::string& v) { s.Build.Header.Options |= OptionBit(v); }},
    {"options", nullptr, "0xNNNN", true, Header,
     "sets option bits by number (added to the named ones)",
     [](CreateSettings& s, const std::string& v) {
       s.Build.Header.Options |= static_cast<std::uint16_t>(ParseNumber(v, 0xFFFF, "--options"));
     }},
    {"compress-strings", nullptr, nullptr, false, Header,
     "stores the strings deflated (option compressed-strings)",
     [](CreateSettings& s, const std::string&) {
       s.Build.Header.Options |= OptionCompressedStrings;
     }},
    {"overwrite", nullptr, "M", false, Header,
     "overwrite, skip, ask, newer (an existing file is replaced only by an entry more than 2 "
     "seconds newer) or a number (default overwrite, 0)",
     [](CreateSettings& s, const std::string& v) {
       s.Build.Header.OverwriteMode = ParseOverwriteMode(v);
     }},
    {"licence", nullptr, "FILE", false, Header,
     "shows FILE (UTF-8, at most 1 MiB with CR LF line ends) for the user to accept before "
     "anything else; silent runs accept it",
     [](CreateSettings& s, const std::string& v) {
       s.Build.Licence = ReadLicenceFile(v);
       s.Build.Inputs.push_back(v);
     }},
    {"start-style", nullptr, "S", false, Header,
     "start message box style: a number, or ok, okcancel, abortretryignore, yesnocancel, yesno, "
     "retrycancel, followed by +error, +question, +exclamation, +information, +default2, "
     "+default3 (e.g. yesno+question)",
     [](CreateSettings& s, const std::string& v) {
       s.Build.Header.StartMessageStyle = ParseStartStyle(v);
     }},
    {"source", nullptr, "PATH", true, Builds,
     "a SOURCE, as those named without a flag (for a settings file; relative paths count from "
     "the current folder, as on the command line)",
     [](CreateSettings& s, const std::string& v) { s.Build.Sources.push_back(v); }},
    {"settings", nullptr, "FILE", true, Builds,
     "reads settings from FILE, UTF-8, one \"name = value\" a line: the name of a flag of this "
     "list without its dashes, a switch by its name alone, # for a comment; a setting that may "
     "be repeated is written again; relative paths in it count from the current folder, as on "
     "the command line. The file's repeated settings come before the command line's, and the "
     "command line's other settings replace the file's",
     [](CreateSettings& s, const std::string& v) { ApplySettingsFile(v, s); }},
    {"exclude", nullptr, "PATTERN", true, Builds,
     "leaves out the files and folders of the sources whose path inside the archive PATTERN "
     "matches, as in .gitignore: without a slash (a final one aside) it matches a name at any "
     "depth, with one the path from the root; * and ? never match /, ** does; a final / "
     "matches folders only; ! (taking an exclusion back) is not supported; the entries of "
     "zips are taken as they are",
     [](CreateSettings& s, const std::string& v) { AddExcludes(s, {v}); }},
    {"exclude-from", nullptr, "FILE", true, Builds,
     "the same with the patterns of FILE, one a line (blank lines and # comments skipped)",
     [](CreateSettings& s, const std::string& v) {
       AddExcludes(s, ReadExcludeList(v));
       s.Build.Inputs.push_back(v);
     }},
    {"depfile", nullptr, "FILE", false, Builds,
     "writes FILE in make's syntax (\"OUT: INPUT...\"), naming every file packed, the folders "
     "walked, the zips, the stub and the files settings were read from, for a build system "
     "that rebuilds OUT when one of them changes",
     [](CreateSettings& s, const std::string& v) { s.Build.DepfilePath = v; }},
    SigningRow<0>(), SigningRow<1>(), SigningRow<2>(), SigningRow<3>(),
    SigningRow<4>(), SigningRow<5>(), SigningRow<6>(), SigningRow<7>(),
};
// Catches a signing setting added to SignOptions without a SigningRow here, which would otherwise
// be missing from the command line and the help with no error.
static_assert(std::size(SignOptions) == 8, "every signing setting has its row above");

// Takes exactly one digit: "-9" is a level, while "-10" falls through and is reported as an
// unknown argument.
bool IsLevelFlag(const std::string& flag) {
  return flag.size() == 2 && flag[0] == '-' && flag[1] >= '0' && flag[1] <= '9';
}

// A bare "--" looks up the empty name, matches no row and ends as an unknown argument. In the loop
// the null test must come first, since comparing a std::string with a null pointer is undefined.
const CreateOption* FindFlag(const std::string& flag) {
  if (flag.starts_with("--")) return FindCreateOption(flag.substr(2));
  for (const CreateOption& option : Table) {
    if (option.Short && flag == option.Short) return &option;
  }
  return nullptr;
}

// The flag as the help shows it: "--name VALUE" with its short form before it.
std::string FlagTitle(const CreateOption& option) {
  // Gives "-o, --output OUT.exe" for a row with all three parts and "--admin" for a switch without
  // a short flag.
  std::string title = option.Short ? std::string(option.Short) + ", " : std::string();
  title += std::string("--") + option.Name;
  if (option.Value) title += std::string(" ") + option.Value;
  return title;
}

// Text as roff takes it: backslashes doubled, and a minus that is a minus sign escaped.
std::string RoffText(const std::string& text) {
  // Works in a single pass over the input, so the backslashes it adds are not escaped again. "-o"
  // becomes "\-o".
  std::string roff;
  for (const char c : text) {
    if (c == '\\') roff += "\\\\";
    else if (c == '-') roff += "\\-";
    else roff += c;
  }
  return roff;
}
}  // namespace

// The table has static storage, so the span and the pointers from FindCreateOption stay valid for
// the whole run.
std::span<const CreateOption> CreateOptions() { return Table; }

// Compares the whole name, case included; abbreviations are not accepted. Callers may compare the
// returned pointer to tell which setting they got.
const CreateOption* FindCreateOption(const std::string& name) {
  for (const CreateOption& option : Table) {
    if (name == option.Name) return &option;
  }
  return nullptr;
}

// Resolves every argument before applying the first, so an unknown flag or a missing value is
// reported before any settings file is read or any setting changed.
void ApplyCreateArguments(const std::vector<std::string>& args, CreateSettings& settings) {
  // Arguments without a name of their own, "-5" or a bare path, are applied through these rows.
  // The names must therefore stay the same as in Table: the pointers to level and source are
  // called without a null test.
  const CreateOption* const level = FindCreateOption("level");
  const CreateOption* const source = FindCreateOption("source");
  const CreateOption* const settingsFile = FindCreateOption("settings");
  std::vector<std::pair<const CreateOption*, std::string>> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (IsLevelFlag(flag)) {
      given.emplace_back(level, flag.substr(1));
    } else if (const CreateOption* option = FindFlag(flag)) {
      if (option->Value && i + 1 >= args.size()) throw UsageError(flag + " needs a value");
      // The next argument is taken as the value whatever it looks like, so "--run -x" stores "-x"
      // and does not read it as a flag. A switch consumes nothing and gets an empty text.
      given.emplace_back(option, option->Value ? args[++i] : std::string());
    } else if (flag.starts_with("-") && flag != "-") {
      throw UsageError("create: unknown argument '" + flag + "'");
    } else {
      // Reached by paths and also by a lone "-", which the test above lets through as a source.
      given.emplace_back(source, flag);
    }
  }
  // The settings file first, so that the command line's settings come after its own.
  for (const auto& [option, value] : given) {
    if (option == settingsFile) option->Apply(settings, value);
  }
  // Keeps the order given, so for a setting that replaces its value the last use counts, and
  // repeated ones are added from left to right.
  for (const auto& [option, value] : given) {
    if (option != settingsFile) option->Apply(settings, value);
  }
}

// Lays text out in a column from 23 to 80, leaving 57 bytes for each line. The text must not be
// empty, because a short title is written only together with the first piece of text.
std::string OptionHelpText(const std::string& title, const std::string& text) {
  constexpr std::size_t TextColumn = 23, Width = 80;
  std::string help;
  std::string line = "  " + title;
  // Asks for at least two blanks between title and text. "  --level N" takes 11 columns and shares
  // its line; an indented title longer than 21 gets a line of its own and the text starts on the
  // next.
  if (line.size() + 2 > TextColumn) {
    help += line + "\n";
    line.clear();
  }
  line.resize(TextColumn, ' ');
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.size();
    if (end - start > Width - TextColumn) {
      // Looks backwards from 57 bytes past start, so the break falls on the last blank that still
      // fits; a blank exactly at that position leaves a full line of 57.
      end = text.rfind(' ', start + Width - TextColumn);
      // No blank fits when one word is longer than the column, and rfind may then return one in
      // front of start. The word is kept whole and runs over the margin up to the next blank or
      // the end of the text, which also makes sure that the loop moves on.
      if (end == std::string::npos || end <= start) end = text.find(' ', start);
      if (end == std::string::npos) end = text.size();
    }
    line += text.substr(start, end - start);
    help += line + "\n";
    line.assign(TextColumn, ' ');
    // Skips the blank the line was broken at. After the last piece start is one past the size of
    // the text, which ends the loop.
    start = end + 1;
  }
  return help;
}

std::string OptionRoffText(const std::string& title, std::string text) {
  // Done before the escaping, so that the letter is raised and not a backslash that RoffText put
  // in front. The cast is needed because toupper is undefined for negative char values.
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return ".TP\n.B " + RoffText(title) + "\n" + RoffText(text) + "\n";
}

std::string CreateOptionsHelp() {
  std::string help;
  const char* group = nullptr;
  for (const CreateOption& option : Table) {
    // Compares addresses, not text. The null start value differs from every heading, so the first
    // row opens the first group.
    if (option.Group != group) {
      group = option.Group;
      // The blank line goes between groups only; help is still empty at the first heading.
      help += std::string(help.empty() ? "" : "\n") + group + ":\n";
    }
    help += OptionHelpText(FlagTitle(option), std::string(option.Help) + (option.Repeatable ? "; may be repeated" : ""));
  }
  return help;
}

// Lists the rows in table order without the group headings. The descriptions in the table end
// without a full stop, so it is added here, along with the note for repeatable settings.
std::string CreateOptionsRoff() {
  std::string roff;
  for (const CreateOption& option : Table) {
    roff += OptionRoffText(FlagTitle(option), std::string(option.Help) +
                                                  (option.Repeatable ? ". May be given more than once." : "."));
  }
  return roff;
}
