#include "dialogs/folder_browser.h"

#include <shlobj.h>

#include "startup/command_line.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

namespace {
char DisplayName[MAX_PATH];  // a folder's name, cut to MAX_PATH bytes by the browser; not used
// The paths of items come through the W call: the A call cuts them to MAX_PATH bytes, which in
// UTF-8 hold fewer characters than a path may have.
WCHAR ItemPath[MAX_PATH];
}  // namespace

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM item, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
    SetWindowTextA(browser, MessageText(MsgBrowseTitle).c_str());
  } else if (message == BFFM_SELCHANGED &&
             !SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(item), ItemPath)) {
    EnableWindow(GetDlgItem(browser, IDOK), FALSE);
  }
  return 0;
}

bool BrowseForFolder(HWND owner, std::string& folder) {
  if (Switches.Silent != SilentMode::Off) return false;
  const std::string title = MessageText(MsgBrowseTitle);
  // On the stack, not a global: the browser is done with it when it returns, and fields on the
  // stack take neither absolute addresses nor their base relocations.
  BROWSEINFOA request = {};
  request.hwndOwner = owner;
  request.pszDisplayName = DisplayName;
  request.lpszTitle = title.c_str();
  request.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  request.lpfn = BrowseCallback;
  request.lParam = reinterpret_cast<LPARAM>(folder.c_str());
  const LPITEMIDLIST chosen = SHBrowseForFolderA(&request);
  if (chosen == nullptr) return false;
  char path[3 * MAX_PATH] = {};  // three bytes for each unit at most, in UTF-8
  if (SHGetPathFromIDListW(chosen, ItemPath))
    WideCharToMultiByte(CP_ACP, 0, ItemPath, -1, path, sizeof path, nullptr, nullptr);
  folder = path;
  IMalloc* shellMemory = nullptr;
  if (SUCCEEDED(SHGetMalloc(&shellMemory))) {
    shellMemory->Free(chosen);
    shellMemory->Release();
  }
  SetCurrentDirectoryA(folder.c_str());
  return true;
}
