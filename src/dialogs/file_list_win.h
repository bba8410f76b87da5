// The Win32 side of the file list view: columns, reading items back, selection.
#pragma once

#include <windows.h>

#include <string>

#include "archive/archive_entry.h"

// Inserts a column into the list at index (its sub-item is the index).
void AddListColumn(HWND dialog, int index, const std::string& text, int width, int format);

// Between these the dialog's file list is found once, not for every item: asking the dialog for a
// control is a round trip to the window server under Wine, and filling the list and extracting
// the selected entries would ask for every item. KeepFileList returns the list.
HWND KeepFileList(HWND dialog);
void ForgetFileList();

// Turns the list's own redrawing off or on; turning it on repaints the list whole. Changed one
// by one with redraw on, every item repaints, which under Wine is a round trip to the window
// server each.
void SetListRedraw(HWND list, bool redraw);

// Around the filling of the list: the list does not redraw itself for each item added, and is
// kept (KeepFileList) meanwhile.
void BeginListFill(HWND dialog);
void EndListFill(HWND dialog);

// The record of the item (a copy of Entries[data]) and its text, at most 520 characters.
void GetItemEntry(HWND dialog, int index, ArchiveEntry& record, std::string& text);

void DeselectItem(HWND dialog, int index);
// Selects every item, with the list repainted once, not item by item.
void SelectAllItems(HWND dialog);

// Whether item index of the list view is selected (during a run: still to be extracted).
bool IsItemSelected(HWND list, int index);

// Scrolls the first selected item of the list view into full view; nothing when none is.
void ShowFirstSelected(HWND list);
