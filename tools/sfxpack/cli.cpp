#include "cli.h"

#include <algorithm>
#include <new>

#include "commands.h"
#include "base/failure.h"
#include "help_text.h"


// Leaves i on the value, so the caller's loop steps past it: with "--level 9" and i at 0, it
// returns "9" and i becomes 1. A value that begins with a dash is taken like any other.
const std::string& FlagValue(const Arguments& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
  return args[++i];
}

int RunSfxpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("no command; see sfxpack --help");
    const std::string& command = args[0];
    const Arguments rest(args.begin() + 1, args.end());
    const bool asksHelp = std::find(rest.begin(), rest.end(), "--help") != rest.end() ||
                          std::find(rest.begin(), rest.end(), "-h") != rest.end();
    if (command == "--help" || command == "-h") out << OverviewHelp();
    else if (command == "--version") RunVersion(rest, out);
    else if (command == "help") out << (rest.empty() ? OverviewHelp() : CommandHelp(rest[0]));
    else if (asksHelp) out << CommandHelp(command);
    else if (command == "create") RunCreate(rest, out, err);
    else if (command == "info") RunInfo(rest, out);
    else if (command == "sign") RunSign(rest, out);
    else if (command == "textblock") RunTextblock(rest);
    else if (command == "test") return RunTest(rest, out);
    else if (command == "version") RunVersion(rest, out);
    else if (command == "winget") RunWinget(rest, out);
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
