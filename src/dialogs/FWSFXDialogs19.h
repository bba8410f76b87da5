// The dialog procedures of the extractor.
#pragma once

#include <windows.h>

// True while the Start command runs the extraction; the Close command and the list's change
// notices look at it.
extern bool ExtractionRunning;
// Set when the user cancels a run; the extraction stops before its next entry.
extern bool CancelRequested;

// The procedure of MAINDIALOG. It ends the dialog with 2 on Close outside a run, after making
// the typed destination the current directory when that folder exists.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
