/*
 * Appends each logged event as one line to the file held in RunLog, with LogMessage and
 * CloseRunLog both going through LogLine, which writes nothing until OpenRunLog has succeeded.
 */
#include "strings/run_log.h"

#include "startup/file_access.h"
#include "strings/FWSFXStrings19.h"

namespace {
FileHandle RunLog = InvalidFile;

void Write(const char* text, std::size_t size) {
  WriteFileAll(RunLog, text, static_cast<std::uint32_t>(size));
}

// The text with each CR and LF written as a blank, so that it stays on one line.
void WriteOnOneLine(const char* text) {
  for (const char* start = text;; ++text) {
    // Ordinary characters are gathered and written in one go; a CR LF pair becomes two blanks.
    if (*text != 0 && *text != '\r' && *text != '\n') continue;
    Write(start, static_cast<std::size_t>(text - start));
    if (*text == 0) return;
    Write(" ", 1);
    start = text + 1;
  }
}
}  // namespace

void OpenRunLog(const std::string& path) { RunLog = OpenAppendFile(path); }

bool RunLogOpen() { return RunLog != InvalidFile; }

void LogLine(const char* what, const char* text) {
  if (RunLog == InvalidFile) return;
  WriteOnOneLine(what);
  Write(": ", 2);
  WriteOnOneLine(text);
  Write("\r\n", 2);
}

void LogMessage(unsigned id, const std::string& text) {
  std::string what = "message";
  if (id != 0) what.append(" ").append(NumberText(1, id));
  LogLine(what.c_str(), text.c_str());
}

void CloseRunLog(int exitCode) {
  // The cast makes an exit code of -1 appear as 4294967295.
  LogLine("exit code", NumberText(1, static_cast<unsigned>(exitCode)).c_str());
  CloseHandleChecked(RunLog);
}
