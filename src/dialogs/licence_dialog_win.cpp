#include <memory>
#include <vector>

#include "dialogs/FWSFXDialogs19.h"
#include "resources/dialog_ids.h"
#include "startup/os_access.h"
#include "strings/dialog_texts.h"

namespace {
// Sets the UTF-8 text as the edit's text in UTF-16, so that it shows as written also where the
// ANSI code page is not UTF-8 (before Windows 10 1903) and could not hold its characters.
void SetWideText(HWND edit, const std::vector<std::uint8_t>& text) {
  const int size = static_cast<int>(text.size());
  // Never more UTF-16 units than UTF-8 bytes; the edit keeps a copy of its own.
  const std::unique_ptr<wchar_t[]> wide(new wchar_t[text.size() + 1]);
  wide[MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(text.data()), size, wide.get(), size)] = 0;
  SetWindowTextW(edit, wide.get());
}
}  // namespace

INT_PTR CALLBACK LicenceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      ApplyDialogTexts(dialog, DialogLicence);
      const HWND edit = GetDlgItem(dialog, IDC_TEXT);
      SetWideText(edit, *reinterpret_cast<const std::vector<std::uint8_t>*>(lParam));
      // The focus goes to the text, for scrolling by keys, without selecting it all as the
      // dialog's own first focus would.
      SetFocus(edit);
      return FALSE;
    }
    case WM_COMMAND:
      // Accept is IDOK; Decline, Esc and the close box (through DefDlgProc) come as IDCANCEL.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return FALSE;
  }
  return FALSE;
}

bool ShowLicenceDialog(const std::vector<std::uint8_t>& text) {
  return DialogBoxParamA(static_cast<HINSTANCE>(ModuleInstance), "LICENCE", nullptr,
                         LicenceDialogProc, reinterpret_cast<LPARAM>(&text)) == IDOK;
}
