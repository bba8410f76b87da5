// The real MAINDIALOG template with its real procedure: what initialisation shows, and Close.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialogs/FWSFXDialogs19.h"
#include "resources/dialog_ids.h"
#include "strings/dialog_texts.h"
#include "strings/text_blocks.h"
#include "support/core_test.h"
#include "support/test_files.h"

namespace {
std::string WindowText(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

std::string CurrentDirectory() {
  char path[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof path, path);
  return path;
}

class MainDialogTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ModuleInstance = Module();
    ASSERT_EQ(LoadTextBlock(DefaultCatalogue, DefaultTextsResource), 0x0409);
    savedDirectory_ = CurrentDirectory();
  }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    SetCurrentDirectoryA(savedDirectory_.c_str());
    CoreTest::TearDown();
  }
  // Creates the dialog modeless; WM_INITDIALOG has run when this returns.
  HWND Open() {
    dialog_ = CreateDialogParamA(Module(), "MAINDIALOG", nullptr, MainDialogProc, 0);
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
  ExtractionRunning = CancelRequested = true;
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);

  EXPECT_EQ(MainDialogWindow, dialog);
  EXPECT_FALSE(ExtractionRunning);
  EXPECT_FALSE(CancelRequested);
  EXPECT_EQ(WindowText(dialog), "Setup of Something");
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
  } cases[] = {{0, IDC_OVERWRITE}, {2, IDC_CONFIRM}, {3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    Header.OverwriteMode = c.Mode;
    ASSERT_NE(Open(), nullptr);
    for (const int id : {IDC_OVERWRITE, IDC_KEEP_EXISTING, IDC_CONFIRM})
      EXPECT_EQ(Checked(id), id == c.Checked) << "button " << id;
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
}

// Close from inside the modal loop, as the user would press it.
void CALLBACK PressClose(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  PostMessageA(static_cast<HWND>(MainDialogWindow), WM_COMMAND, IDCANCEL, 0);
}

TEST_F(MainDialogTest, CloseEndsWithTwoAndEntersAnExistingTypedFolder) {
  const std::string folder = TempPath("close-here");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  DestinationFolder = folder;
  SetTimer(nullptr, 0, 10, PressClose);
  EXPECT_EQ(DialogBoxParamA(Module(), "MAINDIALOG", nullptr, MainDialogProc, 0), 2);
  EXPECT_EQ(DestinationFolder, folder);
  char expected[MAX_PATH] = {};
  GetFullPathNameA(folder.c_str(), sizeof expected, expected, nullptr);
  EXPECT_STRCASEEQ(CurrentDirectory().c_str(), expected);
  RemoveDirectoryA(folder.c_str());
}

TEST_F(MainDialogTest, CloseWithAMissingFolderLeavesTheCurrentDirectory) {
  const std::string before = CurrentDirectory();
  const HWND dialog = Open();
  SetDlgItemTextA(dialog, IDC_TEXT, "C:\\no such folder\\typed");
  SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(DestinationFolder, "C:\\no such folder\\typed");
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_EQ(ReadEditText(dialog), "C:\\no such folder\\typed");
}
}  // namespace
