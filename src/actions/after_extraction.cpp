#include "actions/after_extraction.h"

#include "startup/FWSFXVars19.h"
#include "startup/path_helpers.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

std::string CommandPart(int which) {
  DestinationFolder = WithTrailingBackslash(DestinationFolder);
  const std::size_t bar = RunCommand.find('|');
  const std::string part = which == 1           ? RunCommand.substr(0, bar)
                           : bar == std::string::npos ? std::string()
                                                      : RunCommand.substr(bar + 1);
  std::string text;
  std::size_t at = 0;
  for (std::size_t mark; (mark = part.find("><", at)) != std::string::npos; at = mark + 2)
    text += part.substr(at, mark - at) + DestinationFolder;
  return ShortPathOf(text + part.substr(at));
}

std::string CollapseBackslashes(const std::string& text) {
  // A network path keeps its leading "\\": cut to one it would name a folder of the current
  // drive instead.
  std::string result = text.substr(0, text.compare(0, 2, "\\\\") == 0 ? 2 : 0);
  for (std::size_t i = result.size(); i < text.size(); ++i)
    if (text[i] != '\\' || result.empty() || result.back() != '\\') result += text[i];
  return result;
}

bool IsInfFile(const std::string& text) {
  return text.size() >= 4 && TextEquals(text.substr(text.size() - 4), ".inf");
}

std::string ActionText(unsigned runFormat, unsigned installFormat) {
  const std::string file = CommandPart(1);
  std::string name = NameOfPath(file);
  const std::string argument = NameOfPath(CommandPart(2));
  if (IsInfFile(name)) return FillPlaceholders(MessageText(installFormat), name, argument);
  if (name.empty()) name = NameOfPath(StripTrailingBackslashes(file));
  return FillPlaceholders(MessageText(runFormat), name, argument);
}

std::string AfterExtractionPrompt() { return ActionText(MsgAfterExtractionRun, MsgAfterExtractionInstall); }

std::string AfterExtractionFailure() { return ActionText(MsgCouldNotRun, MsgCouldNotInstall); }

std::string TempFolderRemovalCommand(int windowsVersion) {
  const std::string folder = "\"%temp%\\" + VolatileName + '"';
  return windowsVersion >= 5000 ? "cmd.exe /c @rd /s /q " + folder + ">nul 2>nul"
                                : "command.com /c deltree /y " + folder + ">nul";
}
