// How a control's text fits the control, measured at the control's own font.
#pragma once

#include <windows.h>

#include <string>

// JSON members (no braces) for the control: "rect" (screen), "client" [w, h], "text_extent" [w, h]
// of its text on one line with mnemonic ampersands removed, and "wrapped_height", the height of
// the text broken into lines at the client width.
std::string TextFitOf(HWND control, const std::wstring& text);

// The width of a window caption in the system's caption font.
long CaptionWidthOf(const std::wstring& caption);
