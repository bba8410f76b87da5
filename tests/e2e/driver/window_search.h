// What the test driver sees of other processes' windows: their texts, their description as JSON,
// and the search for top-level windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// How long a message to another process's window may take before it counts as unanswered.
constexpr UINT CrossProcessTimeoutMs = 2000;

std::wstring ClassOf(HWND window);

// The window's text through WM_GETTEXT, which also reaches controls of another process; empty when
// the window does not answer in time.
std::wstring TextOf(HWND window);

DWORD ProcessOf(HWND window);

// The window with its descendants as one JSON object (see driver.cpp for its fields).
std::string DescribeWindow(HWND window);

// What a top-level window must be to match; members left empty match every window.
struct WindowFilter {
  HWND Handle = nullptr;
  DWORD ProcessId = 0;
  const std::wstring* Caption = nullptr;
  const std::wstring* ClassName = nullptr;
  int ControlId = 0;  // a child with this id
  bool MessageBoxesOnly = false;
};

// The visible top-level windows that match, topmost first.
std::vector<HWND> FindWindows(const WindowFilter& filter);
