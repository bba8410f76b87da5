#include <windows.h>
#include <shellapi.h>

#include "actions/after_extraction.h"
#include "startup/FWSFXVars19.h"
#include "startup/launch_checks.h"
#include "startup/path_helpers.h"

namespace {
// The shell's result of a start, as the number it stands for.
int ShellResult(HINSTANCE result) { return static_cast<int>(reinterpret_cast<INT_PTR>(result)); }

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
  char system[MAX_PATH + 16];
  const UINT length = GetSystemDirectoryA(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;
  lstrcpyA(system + length, system[length - 1] == '\\' ? "rundll32.exe" : "\\rundll32.exe");
  std::string parameters = "SetupApi,InstallHinfSection DefaultInstall 132 ";
  parameters += path;
  return ShellResult(ShellExecuteA(static_cast<HWND>(MainDialogWindow), "open", system,
                                   parameters.c_str(), nullptr, SW_SHOW));
}

int RunAfterExtraction() {
  const std::string file = CollapseBackslashes(CommandPart(1));
  const std::string parameters = CollapseBackslashes(CommandPart(2));
  char saved[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, saved);
  if (!DestinationFolder.empty()) SetCurrentDirectoryA(DestinationFolder.c_str());
  int result = 0;
  if (file.size() > 4)
    result = IsInfFile(file) ? InstallInf(file)
                             : ShellResult(ShellExecuteA(nullptr, "open", file.c_str(),
                                                         parameters.c_str(),
                                                         DestinationFolder.c_str(), SW_SHOW));
  SetCurrentDirectoryA(saved);
  if (result >= 32 && KeptVolatileFolder()) RegisterTempFolderRemoval();
  return result;
}

void RegisterTempFolderRemoval() {
  const std::string data = TempFolderRemovalCommand(WindowsVersion());
  if (!SetRunOnceValue(HKEY_LOCAL_MACHINE, data)) SetRunOnceValue(HKEY_CURRENT_USER, data);
}
