/*
 * Asks about one existing file and can turn the answer into a lasting overwrite mode. That mode
 * goes to both the main dialog's radio buttons and Header.OverwriteMode, which have to agree.
 */
#include "dialogs/FWSFXDialogs19.h"
#include "resources/dialog_ids.h"
#include "strings/FWSFXStrings19.h"
#include "strings/dialog_texts.h"
#include "strings/message_ids.h"

INT_PTR CALLBACK FileExistDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ApplyDialogTexts(dialog, DialogFileExists);
      SetControlText(dialog, IDC_TEXT, FormatMessageText(MsgAlreadyExists, TargetPath).c_str());
      SetFocus(GetDlgItem(dialog, IDOK));
      // FALSE keeps the focus set above; TRUE would let Windows set it to its default control.
      return FALSE;
    case WM_COMMAND: {
      const int answer = LOWORD(wParam);
      if (answer != IDOK && answer != IDCANCEL) return FALSE;
      // BM_GETCHECK is what IsDlgButtonChecked sends; the stub does not import it.
      if (SendDlgItemMessageA(dialog, IDC_DONT_ASK, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        // Yes gives mode 0 and the first radio button, No gives mode 1 and the button numbered one
        // higher.
        const int mode = answer == IDOK ? 0 : 1;
        CheckRadioButton(static_cast<HWND>(MainDialogWindow), IDC_OVERWRITE, IDC_CONFIRM,
                         IDC_OVERWRITE + mode);
        Header.OverwriteMode = static_cast<std::uint16_t>(mode);
      }
      EndDialog(dialog, answer);
      return TRUE;
    }
  }
  return FALSE;
}
