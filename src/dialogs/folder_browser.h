// The shell's folder browser for the destination ("..." of the main dialog).
#pragma once

#include <windows.h>

#include <string>

// Shows the browser, started at folder, for file-system folders only. When the user chooses one,
// folder becomes its full path, the process's current directory moves there and the result is
// true; when the user cancels, folder and current directory stay and the result is false. A
// silent run shows nothing and cancels.
bool BrowseForFolder(HWND owner, std::string& folder);

// The browser's callback: selects the starting folder (data) and titles the window at the
// start; disables OK while the selected item has no file-system path.
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM item, LPARAM data);
