#include "startup/command_line.h"

#include "actions/after_extraction.h"
#include "startup/FWSFXVars19.h"
#include "strings/FWSFXStrings19.h"

CommandLineSwitches Switches;

namespace {
// The switches in upper case, in the order of Word: the whole words, then those with a value.
constexpr char Words[] =
    "/S\0/VERYSILENT\0/SILENT\0/O=OVERWRITE\0/O=SKIP\0/O=NEWER\0/NORUN\0/WAIT\0/?\0/LOG=\0/D=";
enum Word { WordS, WordVerySilent, WordSilent, WordOverwrite, WordSkip, WordNewer, WordNoRun,
            WordWait, WordHelp, WordLog, WordDestination };
// The overwrite modes of /O=OVERWRITE, /O=SKIP and /O=NEWER (an existing file is replaced only
// by a newer entry).
constexpr std::int8_t OverwriteModes[] = {0, 1, 4};

// Switches as ParseCommandLine sets them: through Parsed, read once into a register, its fields
// are addressed relative to it, without an absolute address (and its base relocation) for each
// use. Parsed is volatile so that the compiler reads it instead of putting the constant address
// back in each use.
CommandLineSwitches* volatile Parsed = &Switches;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Behind name at the start of the text, case ignored; null when it is not there.
const char* After(const char* text, const char* name) {
  for (; *name != 0; ++text, ++name)
    if ((*text >= 'a' && *text <= 'z' ? *text - ('a' - 'A') : *text) != *name) return nullptr;
  return text;
}

// Takes one pair of quotes off the text from begin to end; true when it had them.
bool Unquote(const char*& begin, const char*& end) {
  if (end - begin < 2 || *begin != '"' || end[-1] != '"') return false;
  ++begin;
  --end;
  return true;
}
}  // namespace

void ParseCommandLine(const char* line) {
  CommandLineSwitches& switches = *Parsed;
  const char* at = line;
  for (bool path = true;; path = false) {
    while (IsBlank(*at)) ++at;
    if (*at == 0) return;
    // A word runs to the next blank outside quotes; the first is the program's path.
    const char* const word = at;
    bool quoted = false;
    for (; *at != 0 && (quoted || !IsBlank(*at)); ++at)
      if (*at == '"') quoted = !quoted;
    if (path) continue;
    const char* begin = word;
    const char* end = at;
    bool whole = Unquote(begin, end);
    if (After(begin, "/D=") != nullptr) {
      // The destination is the rest of the line.
      end = word + std::char_traits<char>::length(word);
      while (IsBlank(end[-1])) --end;
      begin = word;
      whole = Unquote(begin, end);
    }
    int i = 0;
    for (const char* name = Words; i <= WordDestination;
         name += std::char_traits<char>::length(name) + 1, ++i) {
      const char* value = After(begin, name);
      if (value == nullptr || (i < WordLog && value != end)) continue;
      // One pair of quotes comes off: around the whole switch, or else around its value.
      const char* valueEnd = end;
      if (!whole) Unquote(value, valueEnd);
      if (i == WordDestination) {
        switches.Destination.assign(value, valueEnd);
        switches.GivesDestination = true;
        return;
      }
      if (i == WordLog) switches.LogPath.assign(value, valueEnd);
      if (i <= WordVerySilent) switches.Silent = SilentMode::Hidden;
      if (i == WordSilent && switches.Silent == SilentMode::Off)
        switches.Silent = SilentMode::ShowProgress;
      if (i >= WordOverwrite && i <= WordNewer) switches.Overwrite = OverwriteModes[i - WordOverwrite];
      switches.NoRun |= i == WordNoRun;
      switches.Wait |= i == WordWait;
      switches.ShowHelp |= i == WordHelp;
      break;
    }
  }
}

void ApplySwitches() {
  if (Switches.Overwrite >= 0)
    Header.OverwriteMode = static_cast<std::uint16_t>(Switches.Overwrite);
  if (Switches.NoRun) RunCommand.clear();
  if (Switches.Silent != SilentMode::Off) Header.Options |= OptionAutomatic;
}

int RunExitCode(bool completed) {
  if (Switches.Silent != SilentMode::Off && (!completed || ErrorBoxShown)) return 1;
  return CommandExitCode;
}
