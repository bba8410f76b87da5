/*
 * Runs the shell's folder dialog and hands the choice back through the caller's string.
 * BrowseForFolder fills one static request, and the shell calls BrowseCallback while that call
 * waits. The shell and the callback share a static name buffer, so one browser can run at a time.
 */
#include "dialogs/folder_browser.h"

#include <shlobj.h>

#include "startup/command_line.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

namespace {
BROWSEINFOA Request;
char DisplayName[MAX_PATH];
}  // namespace

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM item, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    // TRUE marks data as a path string; FALSE would mean an item list.
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
    SetWindowTextA(browser, MessageText(MsgBrowseTitle).c_str());
  } else if (message == BFFM_SELCHANGED &&
             !SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(item), DisplayName)) {
    EnableWindow(GetDlgItem(browser, IDOK), FALSE);
  }
  return 0;
}

bool BrowseForFolder(HWND owner, std::string& folder) {
  if (Switches.Silent != SilentMode::Off) return false;
  const std::string title = MessageText(MsgBrowseTitle);
  Request = {};
  Request.hwndOwner = owner;
  Request.pszDisplayName = DisplayName;
  Request.lpszTitle = title.c_str();
  Request.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  Request.lpfn = BrowseCallback;
  // Reaches the callback as data, so folder must stay unchanged until the browser returns.
  Request.lParam = reinterpret_cast<LPARAM>(folder.c_str());
  const LPITEMIDLIST chosen = SHBrowseForFolderA(&Request);
  if (chosen == nullptr) return false;
  char path[520] = {};
  SHGetPathFromIDListA(chosen, path);
  folder = path;
  IMalloc* shellMemory = nullptr;
  if (SUCCEEDED(SHGetMalloc(&shellMemory))) {
    // The returned item list is the caller's to free, with the shell's allocator.
    shellMemory->Free(chosen);
    shellMemory->Release();
  }
  SetCurrentDirectoryA(folder.c_str());
  return true;
}
