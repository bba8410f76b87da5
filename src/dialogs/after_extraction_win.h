// What follows a complete extraction.
#pragma once

#include <windows.h>

// Runs the action configured to follow a complete extraction, from the main dialog, before it
// ends with 1: when there is a command and, where the header offers it in check box 302, the box
// is ticked. A start that fails is shown in an error box.
void AfterCompleteExtraction(HWND dialog);
