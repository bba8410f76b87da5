#include "strings/run_log.h"

#include "startup/file_access.h"
#include "strings/FWSFXStrings19.h"

namespace {
FileHandle RunLog = InvalidFile;

void WriteLine(std::string line) {
  if (RunLog == InvalidFile) return;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  line += "\r\n";
  WriteFileAll(RunLog, line.data(), static_cast<std::uint32_t>(line.size()));
}
}  // namespace

void OpenRunLog(const std::string& path) { RunLog = OpenAppendFile(path); }

bool RunLogOpen() { return RunLog != InvalidFile; }

void LogLine(const char* what, const std::string& text) {
  WriteLine(std::string(what) + ": " + text);
}

void LogMessage(unsigned id, const std::string& text) {
  LogLine(id != 0 ? ("message " + NumberText(1, id)).c_str() : "message", text);
}

void CloseRunLog(int exitCode) {
  WriteLine("exit code " + NumberText(1, static_cast<unsigned>(exitCode)));
  CloseHandleChecked(RunLog);
}
