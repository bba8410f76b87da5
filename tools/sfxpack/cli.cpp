#include "cli.h"

#include <new>

#include "commands.h"
#include "failure.h"
#include "options.h"

namespace {
const char* const HelpHead = R"(usage:
  sfxpack create --stub STUB.exe --zip ARCHIVE.zip -o OUT.exe [settings]
  sfxpack info FILE.exe
  sfxpack textblock [--language 0xNNNN] CATALOGUE.txt -o BLOCK.bin
  sfxpack --help

create writes the stub, the header block and the zip into OUT.exe. Settings:
  --caption T, --destination T, --run T, --fallback T, --start-message T
      the header strings (UTF-8, stored as UTF-8; empty means not set)
  --option NAME        sets one option bit (may be repeated), names below
  --options 0xNNNN     sets option bits by number (added to the named ones)
  --compress-strings   stores the strings deflated (option compressed-strings)
  --overwrite M        overwrite, skip, ask or a number (default overwrite, 0)
  --start-style S      start message box style: a number, or ok, okcancel,
                       abortretryignore, yesnocancel, yesno, retrycancel, followed
                       by +error, +question, +exclamation, +information, +default2,
                       +default3 (e.g. yesno+question)
  --offsets keep|adjust
                       keep the zip bytes as they are (default), or rewrite the
                       zip's offsets to count from the start of OUT.exe
  --volume-size BYTES  writes a spanned set: OUT.exe carries the header block and
                       the central directory, the entries go into NAME001.zip,
                       NAME002.zip, ... beside it (NAME: OUT's name without its
                       extension), each at most BYTES long (k, M, G: 1024-fold)
  --disks              with --volume-size: one folder NAME-diskNNN per removable
                       disk holding NAME.zip, the last one also OUT.exe; prints
                       the label each disk must carry ("PKBACK# 001", ...)
  --languages          takes the installed international stub FWSFX19_intl.exe
                       (every language, the user picks one) instead of FWSFX19.exe
option names:
)";

const char* const HelpTail = R"(
info prints what a combined file holds, one "key: value" per line: image-end,
signature, header-size, options, overwrite, start-style, compressed-strings,
caption, destination, run, fallback, start-message (with \\, \r, \n, \t and \xNN
escapes), archive-start and archive-bytes. Then the entries as the extractor's
own directory reader lists them, folder entries included whatever the file's
options say: archive-base (added to the zip's recorded offsets it gives file
positions), folder-entries, entries (the count), and one line per entry:
  entry-N: size=U compressed=C method=stored|deflated|NUMBER encrypted=yes|no
           dos-time=YYYY-MM-DDTHH:MM:SS ntfs-modified=ISO-UTC|- volume=DISK name=NAME
with the name as the extractor converts it (backslashes between its parts),
escaped like the strings above; "skipped: TEXT" for an entry the extractor
refuses for its name. Where the reader would end the extractor with an error,
info prints that message and exits with 1.

textblock makes the compressed text block of a message catalogue. The catalogue
is UTF-8 text, one "ID<TAB>text" per line (ID 1..255; escapes \r \n \t \\ \xNN),
lines beginning with # are comments. The language id defaults to 0x0409.

Exit codes: 0 done, 1 bad input, 2 bad command line.
)";

std::string HelpText() { return HelpHead + OptionNameList() + HelpTail; }
}  // namespace

const std::string& FlagValue(const Arguments& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
  return args[++i];
}

int RunSfxpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("no command; see sfxpack --help");
    const std::string& command = args[0];
    const Arguments rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") out << HelpText();
    else if (command == "create") RunCreate(rest, out, err);
    else if (command == "info") RunInfo(rest, out);
    else if (command == "textblock") RunTextblock(rest);
    else if (command == "test") return RunTest(rest, out);
    else throw UsageError("unknown command '" + command + "'; see sfxpack --help");
    return 0;
  } catch (const UsageError& error) {
    err << "sfxpack: " << error.what() << "\n";
    return 2;
  } catch (const InputError& error) {
    err << "sfxpack: " << error.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    err << "sfxpack: out of memory\n";
    return 1;
  }
}
