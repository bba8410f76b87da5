// The dialog procedures of the extractor.
#pragma once

#include <windows.h>

#include "extract/extract_entry.h"

// True while the Start command runs the extraction; the Close command and the list's change
// notices look at it.
extern bool ExtractionRunning;

// The procedure of MAINDIALOG. Start extracts the selected entries and reports the result; Close
// outside a run ends the dialog with 2, after making the typed destination the current
// directory when that folder exists; Close during a run may cancel it (option 0x0200). With /S
// the dialog does all this without ever being shown.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Enables or disables every visible child of the dialog (the list's header too) except the
// progress bar.
void EnableDialogControls(HWND dialog, bool enable);

// The procedure of PASSWD: the caption names the file of TargetPath; OK takes the first 80
// characters typed into Password and ends with 1, Cancel and the close box empty it and end
// with 2. OK is enabled only while the edit holds text.
INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The procedure of FILEEXIST: asks whether TargetPath is to be overwritten; ends with 1 (Yes) or
// 2 (No, also Esc). With "Don't ask again" checked the answer becomes the overwrite mode and the
// main dialog's radio buttons show it.
INT_PTR CALLBACK FileExistDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The procedure of LICENCE, given the licence text (a const std::vector<std::uint8_t>* of UTF-8)
// as its parameter: shows it whole in the read-only edit 201; Accept ends with 1, Decline (the
// default button), Esc and the close box with 2.
INT_PTR CALLBACK LicenceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
