#include "dialogs/FWSFXDialogs19.h"

#include <commctrl.h>

#include <iterator>
#include <span>

#include "actions/after_extraction.h"
#include "archive/entry_list.h"
#include "dialogs/about_text.h"
#include "dialogs/after_extraction_win.h"
#include "dialogs/dialog_layout_win.h"
#include "dialogs/file_list_win.h"
#include "dialogs/folder_browser.h"
#include "extract/extraction_driver_win.h"
#include "resources/dialog_ids.h"
#include "startup/FWSFXVars19.h"
#include "startup/command_line.h"
#include "startup/path_helpers.h"
#include "strings/FWSFXStrings19.h"
#include "strings/dialog_texts.h"
#include "strings/message_ids.h"
#include "strings/run_log.h"

bool ExtractionRunning = false;

namespace {
constexpr int DestinationLimit = 32767;
constexpr int ShowFilesGrowth = 66;  // dialog units the list adds to the dialog
constexpr UINT_PTR AutoStartTimer = 0;
constexpr UINT AutoStartDelayMs = 20;
constexpr int ClassNameLength = 64;

// The destination row, which the progress bar replaces during a run.
constexpr int DestinationRow[] = {IDC_FOLDER_LABEL, IDC_TEXT, IDC_BROWSE};

constexpr int HiddenOverwriteUnits = 34;  // the group's two rows
constexpr int HiddenRunUnits = 10;
constexpr int HiddenBothUnits = 15;  // the run row's share when the overwrite group is gone too

// Controls below the list, moved down when it is shown: the overwrite group's, which go when the
// choice is hidden, then those moved up when the dialog shrinks. One array for the three uses.
constexpr int BelowList[] = {IDC_OVERWRITE,  IDC_KEEP_EXISTING, IDC_CONFIRM, IDC_ONLY_NEWER,
                             IDC_OVERWRITE_GROUP, IDC_SHOW_FILES, IDC_RUN_AFTER, IDC_ABOUT,
                             IDOK,           IDCANCEL,          IDC_LOWER_LINE};
constexpr std::size_t OverwriteGroupSize = 5;
constexpr std::span<const int> OverwriteGroup(BelowList, OverwriteGroupSize);
// Controls moved up when the dialog shrinks.
constexpr std::span<const int> MovedUp(BelowList + OverwriteGroupSize,
                                       std::size(BelowList) - OverwriteGroupSize);

// Pixels at 96 dots per inch, in pixels at the system's DPI (the program declares itself aware of
// it, so Windows does not stretch the dialog).
int ScaledPixels(int pixels) {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return MulDiv(pixels, dpi, 96);
}

void SetUpFileList(HWND dialog) {
  AddListColumn(dialog, 0, MessageText(MsgFilenameColumn), ScaledPixels(200), LVCFMT_LEFT);
  AddListColumn(dialog, 1, MessageText(MsgSizeColumn), ScaledPixels(70), LVCFMT_RIGHT);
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

// The after-extraction command as a ticked check box, where the header offers it; gone otherwise.
// Its text gives DestinationFolder a trailing backslash.
void SetUpRunCheckBox(HWND dialog) {
  const HWND box = GetDlgItem(dialog, IDC_RUN_AFTER);
  if (RunCommand.empty() || !(Header.Options & OptionOfferRun)) {
    DestroyWindow(box);
    return;
  }
  SetWindowTextA(box, AfterExtractionPrompt().c_str());
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
}

// Without the overwrite choice (34 units) and without the offer of the run command (10 units,
// 15 with the choice gone too) the dialog is lower and the controls below move up.
void ShrinkForHiddenControls(HWND dialog) {
  int units = 0;
  if (Header.Options & OptionHideOverwrite) {
    units = HiddenOverwriteUnits;
    for (int id : OverwriteGroup) DestroyWindow(GetDlgItem(dialog, id));
  }
  if (!(Header.Options & OptionOfferRun)) units += units != 0 ? HiddenBothUnits : HiddenRunUnits;
  if (units == 0) return;
  AdjustVertical(dialog, false, -units);
  for (int id : MovedUp) AdjustVertical(GetDlgItem(dialog, id), true, -units);
}

// Shows DestinationFolder in the destination box.
void ShowDestination(HWND dialog) { SetControlText(dialog, IDC_TEXT, DestinationFolder.c_str()); }

void Browse(HWND dialog) {
  DestinationFolder = ReadEditText(dialog);
  if (BrowseForFolder(dialog, DestinationFolder))
    ShowDestination(dialog);
}

void InitMainDialog(HWND dialog) {
  MainDialogWindow = dialog;
  ExtractionRunning = false;
  CancelRequested = false;
  ApplyDialogTexts(dialog, DialogMain);
  const HICON icon = LoadIconA(static_cast<HINSTANCE>(ModuleInstance), "MNICON");
  SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SetUpFileList(dialog);
  SetUpRunCheckBox(dialog);
  ShowDestination(dialog);
  SendDlgItemMessageA(dialog, IDC_TEXT, EM_LIMITTEXT, DestinationLimit, 0);
  SendDlgItemMessageA(dialog, IDC_OVERWRITE + Header.OverwriteMode, BM_SETCHECK, BST_CHECKED, 0);
  ShrinkForHiddenControls(dialog);
  SetWindowTextA(dialog, Caption.c_str());
  BeginListFill(dialog);
  ReadCentralDirectory(dialog);
  EndListFill(dialog);
  if (!(Header.Options & OptionHideList))
    SendMessageA(dialog, WM_COMMAND, IDC_SHOW_FILES, 0);
  else if (Header.Options & OptionNoShowFiles)
    DestroyWindow(GetDlgItem(dialog, IDC_SHOW_FILES));
  if (Header.Options & OptionAutomatic) SetTimer(dialog, AutoStartTimer, AutoStartDelayMs, nullptr);
}

void ShowRunningLayout(HWND dialog, bool running) {
  ShowWindow(GetDlgItem(dialog, IDC_PROGRESS), running ? SW_SHOW : SW_HIDE);
  for (int id : DestinationRow) ShowWindow(GetDlgItem(dialog, id), running ? SW_HIDE : SW_SHOW);
}

// An incomplete run: the items left over are shown selected and the user is told, unless the
// run was cancelled. Without the overwrite choice the next attempt asks before overwriting.
void ReportIncompleteRun(HWND dialog) {
  if (Header.Options & OptionHideOverwrite) Header.OverwriteMode = 3;
  if (CancelRequested) return;
  if (IsWindow(GetDlgItem(dialog, IDC_SHOW_FILES)))
    SendMessageA(dialog, WM_COMMAND, IDC_SHOW_FILES, 0);
  ReportError(dialog,
              (Header.Options & OptionNoShowFiles) ? MsgSomeNotExtracted : MsgSelectedNotExtracted,
              std::string());
}

void FinishCompleteRun(HWND dialog) {
  if ((Header.Options & OptionAlwaysSuccess) ||
      !(Header.Options & (OptionAutomatic | OptionNoSuccess)))
    ShowMessageBox(dialog, MessageText(MsgAllExtracted), MessageText(MsgFinishedCaption), BoxOk,
                   MsgAllExtracted);
  AfterCompleteExtraction(dialog);
  EndDialog(dialog, IDOK);
}

// Start: extracts the selected entries into the typed destination. An empty destination is
// replaced by the current directory and nothing runs; true then. A silent run ends there, with
// exit code 1.
bool StartExtraction(HWND dialog) {
  CancelRequested = false;
  if (!(Header.Options & OptionChooseFiles)) SelectAllItems(dialog);
  DestinationFolder = StripTrailingBackslashes(ReadEditText(dialog));
  if (DestinationFolder.empty()) {
    if (Switches.Silent != SilentMode::Off) {
      LogLine("no destination", "");
      EndProgram(1);
    }
    DestinationFolder = CurrentFolder();
    ShowDestination(dialog);
    return true;
  }
  EnableDialogControls(dialog, false);
  if (Header.Options & OptionCancellable) EnableWindow(GetDlgItem(dialog, IDCANCEL), TRUE);
  ShowRunningLayout(dialog, true);
  ExtractionRunning = true;
  const bool complete = ExtractSelectedEntries(dialog);
  ExtractionRunning = false;
  ShowRunningLayout(dialog, false);
  EnableDialogControls(dialog, true);
  if (complete)
    FinishCompleteRun(dialog);
  else
    ReportIncompleteRun(dialog);
  if (Header.Options & OptionAutomatic) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  return false;
}

// Close during a run: with the user's confirmation the run stops before its next entry, and the
// posted WM_CLOSE ends the dialog once the run has returned.
void CancelRun(HWND dialog, WPARAM wParam, LPARAM lParam) {
  if (!CancelRequested &&
      ShowMessageBox(dialog, MessageText(MsgCancelQuestion), Caption,
                     BoxYesNo | BoxIconExclamation, MsgCancelQuestion) != AnswerYes)
    return;
  CancelRequested = true;
  PostMessageA(dialog, WM_CLOSE, wParam, lParam);
  ExtractionRunning = false;
}

// Window classes are named ignoring case; lstrcmpiA is also imported already, lstrcmpA is not.
BOOL CALLBACK EnableChild(HWND child, LPARAM enable) {
  char name[ClassNameLength] = {};
  GetClassNameA(child, name, sizeof name);
  if (IsWindowVisible(child) && lstrcmpiA(name, PROGRESS_CLASSA) != 0)
    EnableWindow(child, static_cast<BOOL>(enable));
  return TRUE;
}

// Close outside a run: the typed destination becomes the current directory when it exists.
void CloseMainDialog(HWND dialog) {
  DestinationFolder = ReadEditText(dialog);
  if (FolderExists(DestinationFolder)) SetCurrentDirectoryA(DestinationFolder.c_str());
  EndDialog(dialog, IDCANCEL);
}
}  // namespace

void EnableDialogControls(HWND dialog, bool enable) {
  EnumChildWindows(dialog, EnableChild, enable);
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitMainDialog(dialog);
      return FALSE;
    case WM_WINDOWPOSCHANGING:
      // /S: the dialog does its work unseen.
      if (Switches.Silent == SilentMode::Hidden)
        reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
      return FALSE;
    case WM_TIMER:
      KillTimer(dialog, AutoStartTimer);
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return FALSE;
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
      if (notice->idFrom == IDC_FILE_LIST && notice->code == LVN_ITEMCHANGED &&
          (Header.Options & OptionChooseFiles) && !ExtractionRunning)
        EnableWindow(GetDlgItem(dialog, IDOK),
                     SendDlgItemMessageA(dialog, IDC_FILE_LIST, LVM_GETSELECTEDCOUNT, 0, 0) > 0);
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SHOW_FILES:
          ShowFiles(dialog);
          return FALSE;
        case IDC_FILES_LABEL:
          SetFocus(GetDlgItem(dialog, IDC_FILE_LIST));
          return FALSE;
        case IDC_BROWSE:
          Browse(dialog);
          return FALSE;
        case IDC_ABOUT:
          ShowMessageBox(dialog, AboutText(), MessageText(MsgAboutCaption), BoxOk);
          return FALSE;
        case IDC_OVERWRITE:
        case IDC_KEEP_EXISTING:
        case IDC_ONLY_NEWER:
          Header.OverwriteMode = static_cast<std::uint16_t>(LOWORD(wParam) - IDC_OVERWRITE);
          return FALSE;
        case IDC_CONFIRM:
          Header.OverwriteMode = 3;
          return FALSE;
        case IDOK:
          return StartExtraction(dialog);
        case IDCANCEL:
          if (!ExtractionRunning) {
            CloseMainDialog(dialog);
            return TRUE;
          }
          if (Header.Options & OptionCancellable) CancelRun(dialog, wParam, lParam);
          return FALSE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
