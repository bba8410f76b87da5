#include <vector>

#include "archive/entry_list.h"
#include "dialogs/FWSFXDialogs19.h"
#include "resources/dialog_ids.h"
#include "startup/os_access.h"
#include "strings/dialog_texts.h"

namespace {
// The UTF-8 text in UTF-16 (never more units than bytes), closed by a NUL, in ScratchBuffer,
// which the central directory does not use before the main dialog. Set as UTF-16, the text
// shows as written also where the ANSI code page is not UTF-8 (before Windows 10 1903) and could
// not hold its characters.
const wchar_t* WideText(const std::vector<std::uint8_t>& text) {
  const int size = static_cast<int>(text.size());
  auto* const wide = reinterpret_cast<wchar_t*>(GrowScratch(2 * size + 2));
  wide[MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(text.data()), size, wide, size)] = 0;
  return wide;
}
}  // namespace

INT_PTR CALLBACK LicenceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      ApplyDialogTexts(dialog, DialogLicence);
      const HWND edit = GetDlgItem(dialog, IDC_TEXT);
      SetWindowTextW(edit, WideText(*reinterpret_cast<const std::vector<std::uint8_t>*>(lParam)));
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
