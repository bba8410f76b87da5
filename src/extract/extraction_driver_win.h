// The extraction run: every selected entry of the main dialog's file list, in list order.
#pragma once

#include <windows.h>

// Extracts the selected items of the dialog's list under DestinationFolder, moving progress bar
// 801 every 250 ms at most (repainting the list with it when rows on its page changed) and
// handling pending messages between items (ProcessPendingMessages). Extracted items are
// deselected, and so is one whose existing file is kept because the entry is not newer (mode 4);
// an item that is skipped, refused or fails keeps its selection. The run ends early
// on a cancel, on a refused password and when a file's folder cannot be made. True when no item
// is selected afterwards.
bool ExtractSelectedEntries(HWND dialog);
