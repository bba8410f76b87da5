// What follows a complete extraction.
#pragma once

#include <windows.h>

// Runs the action configured to follow a complete extraction, from the main dialog, before it
// ends with 1. Called after every complete run.
void AfterCompleteExtraction(HWND dialog);
