#include "dialogs/FWSFXDialogs19.h"
#include "extract/crypt.h"
#include "resources/dialog_ids.h"
#include "startup/path_helpers.h"
#include "strings/FWSFXStrings19.h"
#include "strings/code_pages.h"
#include "strings/dialog_texts.h"
#include "strings/message_ids.h"

namespace {
// OK keeps what was typed, cut to its length limit in characters (in UTF-8 never inside one);
// Cancel and close keep nothing.
void EndPasswordDialog(HWND dialog, INT_PTR result) {
  Password.clear();
  if (result == IDOK) {
    const std::string typed = ReadEditText(dialog);
    Password.assign(typed, 0,
                    AnsiIsUtf8() ? Utf8PrefixSize(typed, LongestPassword) : LongestPassword);
  }
  EndDialog(dialog, result);
}
}  // namespace

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ApplyDialogTexts(dialog, DialogPassword);
      SetWindowTextA(dialog, FormatMessageText(MsgPasswordFor, NameOfPath(TargetPath)).c_str());
      SetFocus(GetDlgItem(dialog, IDC_TEXT));
      // FALSE keeps the focus set above; TRUE would let Windows move it to its default control.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_TEXT:
          // WM_GETTEXTLENGTH is what GetWindowTextLengthA sends; the stub does not import it.
          if (HIWORD(wParam) == EN_CHANGE)
            EnableWindow(GetDlgItem(dialog, IDOK),
                         SendDlgItemMessageA(dialog, IDC_TEXT, WM_GETTEXTLENGTH, 0, 0) > 0);
          return FALSE;
        case IDOK:
          EndPasswordDialog(dialog, IDOK);
          return FALSE;
        case IDCANCEL:
          EndPasswordDialog(dialog, IDCANCEL);
          return FALSE;
      }
      return FALSE;
    case WM_CLOSE:
      EndPasswordDialog(dialog, IDCANCEL);
      return FALSE;
  }
  return FALSE;
}
