// What the test driver sees of other processes' windows.
#include "window_search.h"

#include "json_text.h"
#include "text_fit.h"

#include <cstdio>

namespace {

// BM_GETCHECK tells something only for check boxes and radio buttons.
bool IsCheckable(LONG style) {
  // The button kinds are numbers within the masked bits, not separate flags, so they are compared
  // for equality.
  LONG kind = style & BS_TYPEMASK;
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON ||
         kind == BS_3STATE || kind == BS_AUTO3STATE;
}

// Builds one JSON object for a child window. The text is fetched once and used both for the "text"
// member and for the measurements. "checked" appears only for check boxes and radio buttons, so
// its absence differs from false.
std::string DescribeControl(HWND control) {
  std::wstring className = ClassOf(control);
  LONG style = GetWindowLongW(control, GWL_STYLE);
  char head[160];
  std::snprintf(head, sizeof head, "{\"id\": %d, \"style\": %lu, \"visible\": %s, \"enabled\": %s, ",
                GetDlgCtrlID(control), static_cast<unsigned long>(style), JsonBool(IsWindowVisible(control)),
                JsonBool(IsWindowEnabled(control)));
  std::string result = head;
  const std::wstring text = TextOf(control);
  result += "\"class\": " + Quoted(className) + ", \"text\": " + Quoted(text) + ", " + TextFitOf(control, text);
  // The class is tested first because the low style bits have other meanings in other window
  // classes. Window class names ignore case, hence lstrcmpiW.
  if (lstrcmpiW(className.c_str(), L"Button") == 0 && IsCheckable(style)) {
    // Stays 0 when the control does not answer in time, which reads as not checked. The
    // indeterminate state of a three-state box also gives false.
    DWORD_PTR state = 0;
    SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, CrossProcessTimeoutMs, &state);
    result += std::string(", \"checked\": ") + JsonBool(state == BST_CHECKED);
  }
  return result + "}";
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  // TRUE keeps the enumeration going to the last child.
  return TRUE;
}

// Every descendant of the window, in the order EnumChildWindows gives them.
std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

// A message box is a dialog with at least one button and its text in a static control with the
// id 0xFFFF (the text may be empty).
bool IsMessageBox(HWND window) {
  if (ClassOf(window) != L"#32770") return false;
  constexpr int MessageTextId = 0xFFFF;
  bool hasButton = false, hasText = false;
  for (HWND child : ChildrenOf(window)) {
    std::wstring className = ClassOf(child);
    if (lstrcmpiW(className.c_str(), L"Button") == 0) hasButton = true;
    if (lstrcmpiW(className.c_str(), L"Static") == 0 && GetDlgCtrlID(child) == MessageTextId) hasText = true;
  }
  return hasButton && hasText;
}

// Visibility is required in every case; the other conditions apply only when their filter field is
// set, and all that are set must hold. Class and caption must match exactly, including case. The
// message box test comes last, as it walks through the children.
bool Matches(HWND window, const WindowFilter& filter) {
  if (!IsWindowVisible(window)) return false;
  if (filter.Handle && window != filter.Handle) return false;
  if (filter.ProcessId && ProcessOf(window) != filter.ProcessId) return false;
  if (filter.ClassName && ClassOf(window) != *filter.ClassName) return false;
  if (filter.Caption && TextOf(window) != *filter.Caption) return false;
  if (filter.ControlId && !GetDlgItem(window, filter.ControlId)) return false;
  return !filter.MessageBoxesOnly || IsMessageBox(window);
}

// Carries the filter and the results through the single LPARAM of the EnumWindows callback. The
// pointer to the filter stays valid because EnumWindows returns only after its last callback.
struct Search {
  const WindowFilter* Filter;
  std::vector<HWND> Found;
};

BOOL CALLBACK CollectMatch(HWND window, LPARAM search) {
  auto* state = reinterpret_cast<Search*>(search);
  if (Matches(window, *state->Filter)) state->Found.push_back(window);
  return TRUE;
}

}  // namespace

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// Asks for the length, then for the text. WM_GETTEXT works across processes because the system
// carries its buffer over. A window that does not answer within the timeout gives an empty string.
std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, CrossProcessTimeoutMs, &length))
    return {};
  // WM_GETTEXT counts the terminator in its buffer size, hence the extra unit.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                      CrossProcessTimeoutMs, &copied);
  // The reply counts the characters copied without the terminator, so this drops the spare unit
  // and also fits the string to a text that became shorter between the two messages.
  text.resize(copied);
  return text;
}

DWORD ProcessOf(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return processId;
}

// Puts the window's own members first, then one object per descendant in a flat "children" array,
// without showing nesting.
std::string DescribeWindow(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  char head[200];
  std::snprintf(head, sizeof head,
                "{\"hwnd\": %lu, \"pid\": %lu, \"rect\": [%ld, %ld, %ld, %ld], \"visible\": %s, \"enabled\": %s, ",
                static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)),
                static_cast<unsigned long>(ProcessOf(window)), rect.left, rect.top, rect.right, rect.bottom,
                JsonBool(IsWindowVisible(window)), JsonBool(IsWindowEnabled(window)));
  std::string result = head;
  const std::wstring caption = TextOf(window);
  result += "\"class\": " + Quoted(ClassOf(window)) + ", \"caption\": " + Quoted(caption) +
            ", \"caption_width\": " + std::to_string(CaptionWidthOf(caption)) + ", \"children\": [";
  // Empty before the first child and a comma afterwards, so the array has no trailing comma.
  const char* separator = "";
  for (HWND child : ChildrenOf(window)) {
    result += separator + DescribeControl(child);
    separator = ", ";
  }
  return result + "]}";
}

// Looks at top-level windows only, in the order EnumWindows gives them; the result is empty when
// none matches.
std::vector<HWND> FindWindows(const WindowFilter& filter) {
  Search search{&filter, {}};
  EnumWindows(CollectMatch, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}
