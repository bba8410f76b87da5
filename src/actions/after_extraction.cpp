/*
 * Turns RunCommand into the file, parameters and texts of the action that follows extraction.
 * CommandPart splits the command and fills in the destination, and ActionText builds the prompt
 * and the failure text on its results. CommandPart also rewrites the shared DestinationFolder, so
 * even asking for a text can change it.
 */
#include "actions/after_extraction.h"

#include <algorithm>

#include "startup/FWSFXVars19.h"
#include "startup/path_helpers.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

int CommandExitCode = 0;

std::string CommandPart(int which) {
  DestinationFolder = WithTrailingBackslash(DestinationFolder);
  // Without a bar this is the command's length, so part 2 starts one past the end and stays empty.
  // In "setup.exe|/q" it is 9: part 1 is 0 to 8, part 2 starts at 10.
  const std::size_t bar = std::min(RunCommand.find('|'), RunCommand.size());
  std::size_t at = which == 1 ? 0 : bar + 1;
  const std::size_t end = which == 1 ? bar : RunCommand.size();
  std::string text;
  for (; at < end; ++at) {
    if (RunCommand[at] == '>' && at + 1 < end && RunCommand[at + 1] == '<') {
      text += DestinationFolder;
      ++at;
    } else {
      text += RunCommand[at];
    }
  }
  return ShortPathOf(text);
}

std::string CollapseBackslashes(const std::string& text) {
  // A network path keeps its leading "\\": cut to one it would name a folder of the current
  // drive instead.
  std::string result;
  // Compares with the input, not the result, so a run of three after "C:" shrinks to one.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i < 2 || text[i] != '\\' || text[i - 1] != '\\') result += text[i];
  return result;
}

bool IsInfFile(const std::string& text) {
  const std::size_t size = text.size();
  if (size < 4) return false;
  // ".inf" in any case: setting bit 5 lowers the letters and keeps the dot.
  for (std::size_t i = 0; i < 4; ++i)
    if ((text[size - 4 + i] | 0x20) != ".inf"[i]) return false;
  return true;
}

std::string ActionText(unsigned runFormat, unsigned installFormat) {
  const std::string file = CommandPart(1);
  std::string name = NameOfPath(file);
  const std::string argument = NameOfPath(CommandPart(2));
  if (IsInfFile(name)) return FillPlaceholders(MessageText(installFormat), name, argument);
  // A path ending in a backslash has no last name: "C:\Out\" is stripped first and gives "Out".
  if (name.empty()) name = NameOfPath(StripTrailingBackslashes(file));
  return FillPlaceholders(MessageText(runFormat), name, argument);
}

std::string AfterExtractionPrompt() { return ActionText(MsgAfterExtractionRun, MsgAfterExtractionInstall); }

std::string AfterExtractionFailure() { return ActionText(MsgCouldNotRun, MsgCouldNotInstall); }

std::string TempFolderRemovalCommand(int windowsVersion) {
  // Version 5.0 gives 5000 and takes cmd.exe; 4.10 gives 4010 and takes command.com, which has no
  // "2>" redirection.
  const bool modern = windowsVersion >= 5000;
  std::string command = modern ? "cmd.exe /c @rd /s /q \"%temp%\\" : "command.com /c deltree /y \"%temp%\\";
  command += VolatileName;
  command += modern ? "\">nul 2>nul" : "\">nul";
  return command;
}
