// The switches of the command line, for unattended installs. Words are separated by blanks and
// compared in any case; unknown words are passed over.
//
//   /S, /VERYSILENT   nothing is shown: the run goes by itself in the hidden main dialog; a
//                     licence counts as accepted, with /SILENT too
//   /SILENT           the main dialog shows the run and closes by itself; nothing is asked
//   /D=PATH           the destination, taken literally: the rest of the line (so it must be
//                     last), one pair of quotes removed, around the path or the whole switch
//   /O=overwrite      existing files are overwritten, /O=skip: they are kept, /O=newer: they are
//                     replaced only by newer entries
//   /LOG=FILE         every message, each file written or left and the exit code are appended
//                     to FILE; one word, or quoted as for /D=
//   /NORUN            the command after extraction is not started
//   /WAIT             the command after extraction is waited for; its exit code is the program's
//   /?                the list of switches, then the end
#pragma once

#include <cstdint>
#include <string>

enum class SilentMode : std::uint8_t { Off, ShowProgress, Hidden };

struct CommandLineSwitches {
  SilentMode Silent = SilentMode::Off;
  bool GivesDestination = false;
  std::string Destination;
  int Overwrite = -1;  // /O=: 0 overwrite, 1 skip, 4 only newer; -1 not given
  std::string LogPath;
  bool NoRun = false;
  bool Wait = false;
  bool ShowHelp = false;
};

// The switches of this run.
extern CommandLineSwitches Switches;

// Sets Switches, which hold their defaults before, from a whole command line; the program's path
// (its first word) is left out. Bytes are compared one by one: no trail byte of a double-byte
// character is a blank, a quote or a slash.
void ParseCommandLine(const char* line);

// After the header is read: /O= sets the overwrite mode, /NORUN drops the command after
// extraction, and a silent run is an automatic one whatever the header and the launch checks
// said.
void ApplySwitches();

// The exit code after the main dialog, which ended with OK (a complete run) or not: a silent
// run that was not complete, or that met an error, ends with 1; otherwise the code of the command
// waited for, 0 when there was none.
int RunExitCode(bool completed);
