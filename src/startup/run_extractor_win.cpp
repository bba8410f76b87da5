#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "dialogs/FWSFXDialogs19.h"
#include "extract/crc32.h"
#include "startup/command_line.h"
#include "startup/header.h"
#include "startup/os_access.h"
#include "startup/run_extractor.h"
#include "strings/FWSFXStrings19.h"
#include "strings/language_choice.h"
#include "strings/message_ids.h"
#include "strings/run_log.h"
#include "strings/text_blocks.h"

namespace {
// Where Windows offers it, DLLs loaded later on demand come from the system directory only, never
// from the folder of the (downloaded) stub or the current directory.
void RestrictDllSearch() {
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  const auto set = reinterpret_cast<SetDirectories>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  if (set != nullptr) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// "TICKS": milliseconds since system start, in decimal, for programs started later and for
// header strings that name %TICKS%.
void SetTicksVariable() {
  SetEnvironmentVariableA("TICKS", NumberText(1, GetTickCount()).c_str());
}

void StartCommonControls() {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
}

// /?: the switches in the language the language choice would preload, then the end.
[[noreturn]] void ShowSwitchList() {
  PreloadLanguage();
  ShowMessageBox(nullptr, MessageText(MsgSwitchList), MessageText(MsgDefaultCaption), BoxOk,
                 MsgSwitchList);
  EndProgram(0);
}

void OpenOwnExecutable() {
  // A module path of up to 261 UTF-16 units, at three bytes each in UTF-8.
  char path[3 * (MAX_PATH + 1)];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  ExePath.assign(path, length);
  ArchiveHandle = OpenReadOnlyFile(ExePath);
  if (ArchiveHandle == InvalidFile) FatalReadingArchive();
}
}  // namespace

// Never undone: the program ends with its thread.
void StartCom() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE); }

int RunExtractor() {
  RestrictDllSearch();
  StartCom();
  ParseCommandLine(GetCommandLineA());
  if (!Switches.LogPath.empty()) OpenRunLog(Switches.LogPath);
  SetTicksVariable();
  StartCommonControls();
  BuildCrcTable();
  // Without its default texts no message can be shown: the lookup of message 5 ends the program
  // with "Missing resource!".
  if (LoadTextBlock(DefaultCatalogue, DefaultTextsResource) < 1)
    FatalError(MsgErrorReadingArchive);
  if (Switches.ShowHelp) ShowSwitchList();
  // The caption is taken after the language choice, in the chosen language.
  ChooseLanguage();
  Caption = MessageText(MsgDefaultCaption);
  OpenOwnExecutable();
  ReadHeader();
  ApplySwitches();
  SHFILEINFOA info = {};
  SystemImageList = reinterpret_cast<void*>(SHGetFileInfoA(
      ExePath.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  return RunExitCode(DialogBoxParamA(static_cast<HINSTANCE>(ModuleInstance), "MAINDIALOG", nullptr,
                                     MainDialogProc, 0) == IDOK);
}
