// The run log of /LOG=FILE: one line per message the run shows (or answers by itself when it is
// silent), per file written or left, and the exit code at the end, appended to FILE in the ANSI
// code page with CR LF. Nothing is logged while no log is open.
#pragma once

#include <string>

// Opens the file for appending; a file that cannot be opened leaves the run without a log.
void OpenRunLog(const std::string& path);

// True while a log is open.
bool RunLogOpen();

// "what: text", line breaks written as blanks.
void LogLine(const char* what, const char* text);

// "message N: text" for message N of the catalogue; "message: text" for id 0 (a text of the
// header or of the program itself).
void LogMessage(unsigned id, const std::string& text);

// "exit code: N", then the log is closed.
void CloseRunLog(int exitCode);
