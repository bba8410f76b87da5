// Windows tests of dialogs: the module that holds the templates, and a window's text.
#pragma once

#include <windows.h>

#include <string>

inline HINSTANCE Module() { return GetModuleHandleA(nullptr); }

inline std::string WindowText(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}
