// Layout changes of the main dialog.
#pragma once

#include <windows.h>

// Moves the window's bottom edge by units (dialog units of the system's base units, not of the
// dialog's font), and its top edge too when moveTop is set: it grows or shrinks at the bottom,
// or moves down or up without changing its size. A null window is left alone, and a hidden one
// stays hidden.
void AdjustVertical(HWND window, bool moveTop, int units);
