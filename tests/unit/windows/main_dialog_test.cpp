// The real MAINDIALOG template with its real procedure: what initialisation shows, and Close.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "archive/entry_list.h"
#include "dialogs/FWSFXDialogs19.h"
#include "resources/dialog_ids.h"
#include "startup/os_access.h"
#include "strings/dialog_texts.h"
#include "strings/text_blocks.h"
#include "support/core_test.h"
#include "support/dialog_test.h"
#include "support/dialog_windows.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

std::string CurrentDirectory() {
  char path[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof path, path);
  return path;
}

class MainDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    savedDirectory_ = CurrentDirectory();
    // The dialog lists the archive when it opens: a small one stands in for the own file.
    BuiltZip zip;
    zip.Entries = {{.Name = "readme.txt", .Data = "read me"}, {.Name = "bin/empty.dat"}};
    const std::string path = TempPath("dialog.zip");
    WriteWholeFile(path, BuildZip(zip));
    ArchiveHandle = OpenFileForReading(path);
    ASSERT_NE(ArchiveHandle, InvalidFile);
  }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    SetCurrentDirectoryA(savedDirectory_.c_str());
    CoreTest::TearDown();
  }
  // Creates the dialog modeless (WM_INITDIALOG has run when this returns) and shows it, as the
  // modal run does, so that its controls count as visible.
  HWND Open() {
    dialog_ = CreateDialogParamA(Module(), "MAINDIALOG", nullptr, MainDialogProc, 0);
    if (dialog_ != nullptr) ShowWindow(dialog_, SW_SHOWNA);
    return dialog_;
  }
  bool Checked(int id) { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }

  HWND dialog_ = nullptr;
  std::string savedDirectory_;
};

TEST_F(MainDialogTest, InitialisationShowsTextsCaptionDestinationAndMode) {
  Caption = "Setup of Something";
  DestinationFolder = "C:\\Program Files\\Something";
  Header.OverwriteMode = 1;
  Header.Options = OptionHideList;  // so that the Show files button stays
  // Both flags start out true so that the checks below can see initialisation clear them.
  ExtractionRunning = CancelRequested = true;
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);

  EXPECT_EQ(MainDialogWindow, dialog);
  EXPECT_FALSE(ExtractionRunning);
  EXPECT_FALSE(CancelRequested);
  EXPECT_EQ(WindowText(dialog), "Setup of Something");
  // A row with Dialog 0 ends the table. Rows of other dialogs are skipped, and so are those with
  // Control 0, which name no control whose text could be read.
  for (const DialogTextRow* row = DialogTextTable; row->Dialog != 0; ++row) {
    if (row->Dialog != DialogMain || row->Control == 0) continue;
    EXPECT_EQ(WindowText(GetDlgItem(dialog, row->Control)), MessageText(row->Message))
        << "control " << row->Control;
  }
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_TEXT)), DestinationFolder);
  EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_TEXT, EM_GETLIMITTEXT, 0, 0), 32767);
  EXPECT_TRUE(Checked(IDC_KEEP_EXISTING));
  EXPECT_FALSE(Checked(IDC_OVERWRITE));
  EXPECT_FALSE(Checked(IDC_CONFIRM));
  EXPECT_NE(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(MainDialogTest, OverwriteModeSelectsItsRadioButtonOrNone) {
  const struct {
    std::uint16_t Mode;
    int Checked;  // 0: none
  } cases[] = {{0, IDC_OVERWRITE}, {2, IDC_CONFIRM}, {3, 0}, {4, IDC_ONLY_NEWER}, {5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    Header.OverwriteMode = c.Mode;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(GetDlgItem(dialog_, 704), nullptr) << "mode 3 must check nothing";
    for (const int id : {IDC_OVERWRITE, IDC_KEEP_EXISTING, IDC_CONFIRM, IDC_ONLY_NEWER})
      EXPECT_EQ(Checked(id), id == c.Checked) << "button " << id;
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
}

// Column 0 holds the name and column 1 the size. The buffer starts zeroed, so an item that cannot
// be read gives an empty text.
std::string ItemText(HWND list, int item, int column) {
  char text[600] = {};
  LVITEMA request = {};
  request.iSubItem = column;
  request.pszText = text;
  request.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&request));
  return text;
}

// Measures the whole window with caption and frame, which is enough for comparing two states of
// the same dialog.
int WindowHeight(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return rect.bottom - rect.top;
}

TEST_F(MainDialogTest, ListShowsTheEntriesAtOnceUnlessHidden) {
  const HWND dialog = Open();
  const HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  // The count is asserted first because the checks below read items 0 and 1.
  ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(ItemText(list, 0, 0), "readme.txt");
  // The data "read me" is 7 bytes long.
  EXPECT_EQ(ItemText(list, 0, 1), "7");
  EXPECT_EQ(ItemText(list, 1, 0), "bin\\empty.dat");
  EXPECT_EQ(ItemText(list, 1, 1), "");  // no digit for an empty file
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(GetDlgItem(dialog, IDC_SHOW_FILES), nullptr);
  // Height with the list in view; the dialog that starts with a hidden list has to reach exactly
  // this height once Show files is pressed.
  const int shown = WindowHeight(dialog);
  DestroyWindow(dialog_);
  dialog_ = nullptr;
  // The entries listed by the first dialog are dropped so that the second one starts from an empty
  // list.
  ReleaseEntryList();

  // Hidden at first: Show files grows the dialog, shows the list and removes itself.
  Header.Options = OptionHideList;
  // Listing the archive has moved its read position, so it goes back to the start before the
  // second dialog lists it again.
  SeekArchive(SeekFrom::Begin, 0);
  const HWND hidden = Open();
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hidden, IDC_FILE_LIST)));
  const int before = WindowHeight(hidden);
  EXPECT_LT(before, shown);
  SendMessageA(hidden, WM_COMMAND, IDC_SHOW_FILES, 0);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(hidden, IDC_FILE_LIST)));
  EXPECT_EQ(WindowHeight(hidden), shown);
  EXPECT_EQ(GetDlgItem(hidden, IDC_SHOW_FILES), nullptr);
}

// Close from inside the modal loop, as the user would press it.
void CALLBACK PressClose(HWND, UINT, UINT_PTR timer, DWORD) {
  // The timer belongs to no window, so it is stopped by the identifier passed in; without this it
  // would fire again every 10 milliseconds.
  KillTimer(nullptr, timer);
  // Posted, not sent, so that the modal loop handles the command after this callback has returned.
  PostMessageA(static_cast<HWND>(MainDialogWindow), WM_COMMAND, IDCANCEL, 0);
}

TEST_F(MainDialogTest, CloseEndsWithTwoAndEntersAnExistingTypedFolder) {
  const std::string folder = TempPath("close-here");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  DestinationFolder = folder;
  // Set before the dialog opens because DialogBoxParamA does not return until the dialog ends. The
  // dialog's own message loop then dispatches the timer, when MainDialogWindow is already set.
  SetTimer(nullptr, 0, 10, PressClose);
  EXPECT_EQ(DialogBoxParamA(Module(), "MAINDIALOG", nullptr, MainDialogProc, 0), 2);
  EXPECT_EQ(DestinationFolder, folder);
  char expected[MAX_PATH] = {};
  // The test folder's path may be written differently from what Windows reports as the current
  // directory, so it is made full first and then compared without regard to case.
  GetFullPathNameA(folder.c_str(), sizeof expected, expected, nullptr);
  EXPECT_STRCASEEQ(CurrentDirectory().c_str(), expected);
  RemoveDirectoryA(folder.c_str());
}

TEST_F(MainDialogTest, CloseWithAMissingFolderLeavesTheCurrentDirectory) {
  const std::string before = CurrentDirectory();
  const HWND dialog = Open();
  // Set after opening, as if the user had typed over the destination shown.
  SetDlgItemTextA(dialog, IDC_TEXT, "C:\\no such folder\\typed");
  SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  // The typed text is taken over even though the folder does not exist; only the change of
  // directory is left out.
  EXPECT_EQ(DestinationFolder, "C:\\no such folder\\typed");
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_EQ(ReadEditText(dialog), "C:\\no such folder\\typed");
}
}  // namespace

namespace {
TEST_F(MainDialogTest, StartWithAnEmptyDestinationOnlyFillsInTheCurrentDirectory) {
  const HWND dialog = Open();
  SetDlgItemTextA(dialog, IDC_TEXT, "");
  // With an empty destination, Start writes the current directory into both the edit field and
  // DestinationFolder and then stops, so the user sees the folder before anything is extracted.
  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(ReadEditText(dialog), CurrentDirectory());
  EXPECT_EQ(DestinationFolder, CurrentDirectory());
  // The edit field still showing and the progress bar still hidden are the signs that extraction
  // did not begin.
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_TEXT))) << "no run started";
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_PROGRESS)));
}

TEST_F(MainDialogTest, RadioButtonsSetTheOverwriteMode) {
  const HWND dialog = Open();
  const struct {
    int Button;
    std::uint16_t Mode;
  } cases[] = {{IDC_KEEP_EXISTING, 1}, {IDC_CONFIRM, 3}, {IDC_ONLY_NEWER, 4}, {IDC_OVERWRITE, 0}};
  for (const auto& c : cases) {
    SendMessageA(dialog, WM_COMMAND, c.Button, 0);
    EXPECT_EQ(Header.OverwriteMode, c.Mode) << c.Button;
  }
}

TEST_F(MainDialogTest, ControlsAreDisabledButTheProgressBarAndHiddenOnes) {
  const HWND dialog = Open();
  EnableDialogControls(dialog, false);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_FILE_LIST)));
  // The column header is a window of its own inside the list view, so its state is checked
  // separately from that of the list.
  EXPECT_FALSE(IsWindowEnabled(
      reinterpret_cast<HWND>(SendDlgItemMessageA(dialog, IDC_FILE_LIST, LVM_GETHEADER, 0, 0))));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_PROGRESS)));
  EnableDialogControls(dialog, true);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
}

TEST_F(MainDialogTest, WithChooseFilesStartFollowsTheSelection) {
  Header.Options = OptionChooseFiles;
  const HWND dialog = Open();
  const HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  LVITEMA state = {};
  state.stateMask = LVIS_SELECTED;
  // Index -1 addresses all items at once; with the selected bit in the mask and a state of 0, this
  // clears the whole selection.
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
  state.state = LVIS_SELECTED;
  // Selecting a single item, here the second, is enough to enable Start again.
  SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
}
}  // namespace
