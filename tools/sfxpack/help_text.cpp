#include "help_text.h"

#include "create_options.h"
#include "base/failure.h"
#include "header/options.h"
#include "sign_options.h"

namespace {
const char* const Overview = R"(usage:
  sfxpack create SOURCE... -o OUT.exe [settings]
  sfxpack info [--json] FILE.exe
  sfxpack test FILE.exe [--password-file F] [--jobs N]
  sfxpack sign IN.exe (-o OUT.exe | --in-place) (--cert C --key K | --pkcs12 P | --signer 'CMD')
  sfxpack textblock [--language 0xNNNN] CATALOGUE.txt -o BLOCK.bin
  sfxpack winget FILE.exe --id PUBLISHER.PRODUCT --url URL --license T -o DIR
  sfxpack version             (or --version)
  sfxpack help [COMMAND]      (or COMMAND --help)

create builds a self-extracting file: the stub, the header block and a zip.
info prints what a combined file holds; test checks every entry of one as the
extractor would; sign signs one with Authenticode so that it still extracts;
textblock makes a compressed text block of a catalogue; winget writes the
manifests that winget installs a combined file with. version prints sfxpack's
version, the default stub's and those of the libraries sfxpack is built with.

Exit codes: 0 done, 1 bad input (test: any bad entry), 2 bad command line.
)";

// The blank line at the end separates this introduction from the settings that CommandHelp
// appends.
const char* const CreateIntro = R"(usage: sfxpack create SOURCE... -o OUT.exe [settings]

Each SOURCE is a folder (its files and empty folders, with their paths relative
to it), a file (by its own name), or a zip (a file named *.zip, or given with
--zip ZIP), whose entries are taken as they are. One zip alone goes behind the
header block byte for byte (see --offsets). Everything is written under a
temporary name and renamed at the end: a failed run leaves no OUT.exe behind.

Names are stored in UTF-8 (flag bit 11 when not ASCII). Names the extractor
refuses or Windows cannot create are errors (empty, over 500 bytes, ?, :, \,
< > " | *, control characters, parts of only dots and spaces, device names
such as CON, NUL, COM1, LPT1, CONIN$ with or without an extension); names with
characters outside the Western code page 1252 are warned about: they extract on
Windows 10 1903 and later everywhere, before that only where the user's ANSI
code page holds them. Entries get the DOS time and the exact NTFS times, the
read-only attribute and, for empty folders, folder entries (the folders option
is then set, since only with it the extractor creates them).
The extractor reads combined files below 4 GiB: larger ones are refused, use
--volume-size; a file of 4 GiB or more is fine when it compresses below that.
Before anything is written the sources are walked to their end, and every
problem is named, a line each (up to 50, then a count), with exit code 1: items
that cannot be read, symbolic links whose target is missing (with the --exclude
that leaves one out), names that differ only in case, names refused as above.
Symbolic links to folders are not followed: one warning names them. At the end
create prints "packed N entries into OUT.exe, M left out" (M: the files and
folders --exclude left out), and ", L symbolic links to folders not followed"
when there are any; not with --quiet.

Reproducible output: with SOURCE_DATE_EPOCH set (a decimal number of seconds
since 1970), modification and creation times later than it are written as it,
DOS times in UTC instead of local time, and modes as 0644 or 0755 (write bits
cleared for read-only items), so that the same tree gives the same bytes
whenever, wherever and in whatever time zone it is packed; nothing else
depends on the time, the order of the folder listing or the machine. Excepted:
with a password, the random bytes of each entry's encryption (an AES salt, the
traditional cipher's header), signatures (signing time, time stamp) and the
entries of a zip SOURCE, which are taken as they are.

)";

// The leading line break sets the heading off from the settings before it; the rows of
// OptionNameList follow directly.
const char* const OptionNamesHead = "\noption names:\n";

const char* const Info = R"(usage: sfxpack info [--json] FILE.exe

Prints what a combined file holds, one "key: value" per line: image-end,
signature, header-size, options, overwrite, start-style, compressed-strings,
caption, destination, run, fallback, start-message (as they are, but for
control characters, shown as \r, \n, \t or \xNN), archive-start and
archive-bytes; authenticode (unsigned, covered: the archive comment covers the
certificate table, or not covered: the extractor refuses the file), and for a
signed file authenticode-table (offset=N size=N), authenticode-signer (the
signing certificate's subject) and authenticode-digest. Then the entries as the
extractor's own directory reader lists them, folder entries included whatever
the file's options say: archive-base (added to the zip's recorded offsets it gives file
positions), folder-entries, entries (the count), and one line per entry:
  entry-N: size=U compressed=C method=stored|deflated|lzma|NUMBER encrypted=yes|no
           dos-time=YYYY-MM-DDTHH:MM:SS ntfs-modified=ISO-UTC|- volume=DISK name=NAME
with the name as the extractor converts it on a Western Windows 10 1903 or later
(UTF-8; code page 1252 for names without one, 437 for those of DOS hosts;
backslashes between its parts), shown like the strings above, and volume the
entry's first volume (0-based) in a spanned set; "skipped: TEXT" for an entry the
extractor refuses for its name. Where the reader would end the extractor with an
error, info prints that message and exits with 1.

With --json the same facts come as one JSON object: the keys above with
numbers as numbers, yes/no as true/false, texts as strings (unescaped; bytes
that are not UTF-8 as U+FFFD), signature as {"value", "ok"}, options as
{"value", "names": [...]}, overwrite and start-style as {"value", "name"},
authenticode as "unsigned", "covered" or "not-covered", authenticode-table as
{"offset", "size"}; "entries" an array of objects with the fields of the entry
lines (ntfs-modified null for "-"), and "skipped" an array of texts. On an error
it prints nothing.
)";

// A closing parenthesis directly followed by a quote would end the literal; the quote before the
// parenthesis in the summary line does not.
const char* const Test = R"(usage: sfxpack test FILE.exe [--password-file F | --password P] [--jobs N]

Checks every entry of a combined file as the extractor extracts it: its own
decoders (deflate and LZMA), CRC-32 and decryption, the volumes of a spanned set
found beside it (or, for a disk set, in the sibling NAME-diskNNN folders). Also
reports what the extractor would refuse or not write: names (see create
--help), methods other than stored, deflated and LZMA, AES fields it does not
read, zip64 values without their block, more data than recorded, a combined
file or a local header at 4 GiB or more. A signed file whose certificate table
the archive comment does not cover fails as a whole (the extractor refuses it;
sfxpack sign signs it so that it is covered). A password is tried as the
extractor tries it there: as given, then in code pages 1252 and 437; for an AES
entry its verifier and then the authentication code over the encrypted data are
checked. Prints one "bad: NAME: WHY" line per bad entry and a summary line
("ok: N entries, 0 bad" or "failed: N entries, B bad"). Entries are checked in
N worker processes (default: the number of cores).
Exit codes: 0 all good, 1 any bad entry or an unreadable file, 2 bad usage.
)";

const char* const SignIntro = R"(usage: sfxpack sign IN.exe (-o OUT.exe | --in-place) [signing settings]

Signs a combined file with Authenticode, so that Windows names its publisher
and the extractor's trusted automatic mode (options automatic with
may-leave-automatic) runs by itself. The signature's certificate table goes at
the end of the file, behind the zip; the archive comment is made to cover it,
so that the extractor still finds the zip's end record. A signed file is signed
anew (its old signature removed first); a spanned set's OUT.exe is signed like
any other. Refused, with nothing written: a file that is no combined file of
the stub, a comment that would pass 65,535 bytes, a signer that fails or
changes bytes in the signed range, and a table whose size does not settle.
The same settings sign in create, as --sign-cert, --sign-key, ... (--signer).

)";

// As a raw literal this prints the escapes as typed; in an ordinary one \r, \n and \t would turn
// into control characters.
const char* const Textblock = R"(usage: sfxpack textblock [--language 0xNNNN] CATALOGUE.txt -o BLOCK.bin

Makes the compressed text block of a message catalogue. The catalogue is UTF-8
text, one "ID<TAB>text" per line (ID 1..255; escapes \r \n \t \\ \xNN), lines
beginning with # are comments. The language id defaults to 0x0409.
)";
const char* const Version = R"(usage: sfxpack version (or sfxpack --version)

Prints sfxpack's version; the stub create takes by default, with its version
when it is of this sfxpack's sources; and the libraries sfxpack is built with,
a line each.
)";

const char* const Winget = R"(usage: sfxpack winget FILE.exe --id PUBLISHER.PRODUCT --url URL --license T -o DIR
                      [--version V] [--publisher T] [--name T] [--description T]

Writes the winget manifests (schema 1.6.0) of a combined file into DIR:
ID.yaml (version), ID.installer.yaml and ID.locale.en-US.yaml (default
locale). The installer is FILE.exe as it is downloaded from URL: its SHA-256,
architecture x86, type exe with the stub's switches (/S, /SILENT, /LOG=, /D=),
its exit codes 1 and 2, and elevationRequired when the file asks for
administrator rights (create --admin). PackageVersion, Publisher and
PackageName come from the file's version information (ProductVersion,
CompanyName, ProductName; see create's --product-version, --company,
--product-name), ShortDescription from its FileDescription or else the name;
--version, --publisher, --name and --description give or replace them, and are
needed where the file has none. --license is the package's licence as winget
shows it (MIT, Proprietary, ...).
)";
}  // namespace

std::string OverviewHelp() { return Overview; }

std::string CommandHelp(const std::string& command) {
  if (command == "create") {
    return CreateIntro + CreateOptionsHelp() + OptionNamesHead + OptionNameList();
  }
  if (command == "info") return Info;
  if (command == "test") return Test;
  if (command == "sign") return SignIntro + SignOptionsHelp();
  if (command == "textblock") return Textblock;
  if (command == "winget") return Winget;
  if (command == "version") return Version;
  throw UsageError("no help for '" + command + "'; commands: create, info, test, sign, textblock, winget, version");
}
