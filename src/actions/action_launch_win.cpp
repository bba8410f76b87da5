#include <windows.h>
#include <shellapi.h>

#include "actions/after_extraction.h"
#include "extract/extract_entry.h"
#include "startup/FWSFXVars19.h"
#include "startup/command_line.h"
#include "startup/launch_checks.h"
#include "startup/path_helpers.h"

namespace {
// Opens the file with the shell and gives the shell's result as the number it stands for. With
// wait (/WAIT) the process it started, if any, is waited for with the main dialog disabled and
// messages handled, and its exit code kept. In a silent run the shell shows no error box.
int StartWithShell(HWND owner, const char* file, const char* parameters, const char* folder,
                   bool wait) {
  SHELLEXECUTEINFOA start = {};
  start.cbSize = sizeof start;
  start.fMask = (wait ? SEE_MASK_NOCLOSEPROCESS : 0) |
                (Switches.Silent != SilentMode::Off ? SEE_MASK_FLAG_NO_UI : 0);
  start.hwnd = owner;
  start.lpVerb = "open";
  start.lpFile = file;
  start.lpParameters = parameters;
  start.lpDirectory = folder;
  start.nShow = SW_SHOW;
  ShellExecuteExA(&start);
  if (start.hProcess != nullptr) {
    const HWND dialog = static_cast<HWND>(MainDialogWindow);
    EnableWindow(dialog, FALSE);
    while (MsgWaitForMultipleObjects(1, &start.hProcess, FALSE, INFINITE, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1)
      ProcessPendingMessages();
    DWORD code = 0;
    GetExitCodeProcess(start.hProcess, &code);
    CommandExitCode = static_cast<int>(code);
    CloseHandle(start.hProcess);
    EnableWindow(dialog, TRUE);
  }
  return static_cast<int>(reinterpret_cast<INT_PTR>(start.hInstApp));
}

bool SetRunOnceValue(HKEY root, const std::string& data) {
  HKEY key;
  if (RegCreateKeyA(root, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", &key) != 0)
    return false;
  const bool set = RegSetValueExA(key, VolatileName.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(data.c_str()),
                                  static_cast<DWORD>(data.size() + 1)) == 0;
  RegCloseKey(key);
  return set;
}

// The destination is the temporary folder made for this run and that folder is still there.
bool KeptVolatileFolder() {
  const std::string folder = StripTrailingBackslashes(VolatileFolder);
  return VolatileCreated && TextEquals(StripTrailingBackslashes(DestinationFolder), folder) &&
         FolderExists(folder);
}
}  // namespace

int InstallInf(const std::string& path) {
  // By its full path: the destination, which may hold a file of that name, is the current
  // directory during the start.
  char program[SystemFilePathSize];
  if (!SystemFilePath("rundll32.exe", program)) return 0;
  std::string parameters = "SetupApi,InstallHinfSection DefaultInstall 132 ";
  parameters += path;
  return StartWithShell(static_cast<HWND>(MainDialogWindow), program, parameters.c_str(),
                        nullptr, false);
}

int RunAfterExtraction() {
  const std::string file = CollapseBackslashes(CommandPart(1));
  const std::string parameters = CollapseBackslashes(CommandPart(2));
  // The current folder has fewer than MAX_PATH UTF-16 units: three bytes each in UTF-8.
  char saved[3 * MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof saved, saved);
  if (!DestinationFolder.empty()) SetCurrentDirectoryA(DestinationFolder.c_str());
  int result = 0;
  if (file.size() > 4)
    result = IsInfFile(file) ? InstallInf(file)
                             : StartWithShell(nullptr, file.c_str(), parameters.c_str(),
                                              DestinationFolder.c_str(), Switches.Wait);
  SetCurrentDirectoryA(saved);
  if (result >= 32 && KeptVolatileFolder()) RegisterTempFolderRemoval();
  return result;
}

void RegisterTempFolderRemoval() {
  const std::string data = TempFolderRemovalCommand(WindowsVersion());
  if (!SetRunOnceValue(HKEY_LOCAL_MACHINE, data)) SetRunOnceValue(HKEY_CURRENT_USER, data);
}
