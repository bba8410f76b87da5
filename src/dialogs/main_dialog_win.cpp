#include "dialogs/FWSFXDialogs19.h"

#include <commctrl.h>

#include "archive/entry_list.h"
#include "dialogs/dialog_layout_win.h"
#include "dialogs/file_list_win.h"
#include "resources/dialog_ids.h"
#include "startup/FWSFXVars19.h"
#include "startup/path_helpers.h"
#include "strings/FWSFXStrings19.h"
#include "strings/dialog_texts.h"
#include "strings/message_ids.h"

bool ExtractionRunning = false;
bool CancelRequested = false;

namespace {
constexpr int DestinationLimit = 32767;
constexpr int ShowFilesGrowth = 66;  // dialog units the list adds to the dialog

// Controls below the list, moved down when it is shown.
constexpr int BelowList[] = {IDC_OVERWRITE_GROUP, IDC_OVERWRITE, IDC_KEEP_EXISTING, IDC_CONFIRM,
                             IDC_SHOW_FILES,      IDC_RUN_AFTER, IDC_ABOUT,         IDOK,
                             IDCANCEL,            IDC_LOWER_LINE};

void SetUpFileList(HWND dialog) {
  AddListColumn(dialog, 0, MessageText(MsgFilenameColumn), 200, LVCFMT_LEFT);
  AddListColumn(dialog, 1, MessageText(MsgSizeColumn), 70, LVCFMT_RIGHT);
  const HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(SystemImageList));
}

// Shows the file list once: the dialog grows, the controls below move down, and the button that
// asked for it goes.
void ShowFiles(HWND dialog) {
  ShowWindow(GetDlgItem(dialog, IDC_FILES_LABEL), SW_SHOW);
  ShowWindow(GetDlgItem(dialog, IDC_FILE_LIST), SW_SHOW);
  AdjustVertical(dialog, false, ShowFilesGrowth);
  for (int id : BelowList) AdjustVertical(GetDlgItem(dialog, id), true, ShowFilesGrowth);
  SetFocus(GetDlgItem(dialog, IDC_FILE_LIST));
  DestroyWindow(GetDlgItem(dialog, IDC_SHOW_FILES));
}

void InitMainDialog(HWND dialog) {
  MainDialogWindow = dialog;
  ExtractionRunning = false;
  CancelRequested = false;
  ApplyDialogTexts(dialog, DialogMain);
  const HICON icon = LoadIconA(static_cast<HINSTANCE>(ModuleInstance), "MNICON");
  SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SetUpFileList(dialog);
  SetDlgItemTextA(dialog, IDC_TEXT, DestinationFolder.c_str());
  SendDlgItemMessageA(dialog, IDC_TEXT, EM_LIMITTEXT, DestinationLimit, 0);
  SendDlgItemMessageA(dialog, IDC_OVERWRITE + Header.OverwriteMode, BM_SETCHECK, BST_CHECKED, 0);
  SetWindowTextA(dialog, Caption.c_str());
  BeginListFill(dialog);
  ReadCentralDirectory(dialog);
  EndListFill(dialog);
  if (!(Header.Options & OptionHideList))
    SendMessageA(dialog, WM_COMMAND, IDC_SHOW_FILES, 0);
  else if (Header.Options & OptionNoShowFiles)
    DestroyWindow(GetDlgItem(dialog, IDC_SHOW_FILES));
}

// Close outside a run: the typed destination becomes the current directory when it exists.
void CloseMainDialog(HWND dialog) {
  DestinationFolder = ReadEditText(dialog);
  if (FolderExists(DestinationFolder)) SetCurrentDirectoryA(DestinationFolder.c_str());
  EndDialog(dialog, IDCANCEL);
}
}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitMainDialog(dialog);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SHOW_FILES:
          ShowFiles(dialog);
          return FALSE;
        case IDC_FILES_LABEL:
          SetFocus(GetDlgItem(dialog, IDC_FILE_LIST));
          return FALSE;
        case IDCANCEL:
          if (ExtractionRunning) return FALSE;
          CloseMainDialog(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
