/*
 * Asks Windows for its version and tests the process's raw command line for a closing /M.
 */
#include <windows.h>

#include "startup/launch_checks.h"

int WindowsVersion() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  GetVersionExA(&info);
  return static_cast<int>(info.dwMajorVersion * 1000 + info.dwMinorVersion);
}

bool CommandLineEndsWithM() { return EndsWithMSwitch(GetCommandLineA()); }

bool EndsWithMSwitch(const char* line) {
  if (line == nullptr) return false;
  // First bytes of the last three characters, the last one at [2].
  const char* last[3] = {nullptr, nullptr, nullptr};
  // For "a.exe /M" the three pointers end on the space, "/" and "M", which gives true.
  for (const char* p = line; *p != 0; p = CharNextA(p)) {
    last[0] = last[1];
    last[1] = last[2];
    last[2] = p;
  }
  // Without the unsigned cast, bytes from 128 up could compare as negative and pass as blanks.
  return last[2] != nullptr && (*last[2] == 'm' || *last[2] == 'M') && last[1] != nullptr &&
         *last[1] == '/' &&
         (last[0] == nullptr || static_cast<unsigned char>(*last[0]) <= ' ');
}
