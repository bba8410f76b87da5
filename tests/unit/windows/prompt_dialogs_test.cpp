// The real PASSWD and FILEEXIST templates with their procedures: what they show and what their
// answers change.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialogs/FWSFXDialogs19.h"
#include "extract/crypt.h"
#include "resources/dialog_ids.h"
#include "strings/text_blocks.h"
#include "support/core_test.h"
#include "support/dialog_test.h"
#include "support/dialog_windows.h"

namespace {

// Handles no message, so the template appears with its controls as they were created. The
// overwrite test needs the main dialog's radio buttons, but not the initialisation that would
// check one of them.
INT_PTR CALLBACK TemplateOnly(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class PromptDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    TargetPath = "C:\\dest\\sub\\file.txt";
  }
  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
    CoreTest::TearDown();
  }
  HWND Open(const char* name, DLGPROC procedure) {
    windows_.push_back(CreateDialogParamA(Module(), name, nullptr, procedure, 0));
    return windows_.back();
  }
  std::vector<HWND> windows_;
};

TEST_F(PromptDialogTest, PasswordPromptNamesTheFileAndEnablesOkWithText) {
  const HWND dialog = Open("PASSWD", PasswordDialogProc);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(dialog), "Enter password for file.txt:");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_TEXT)), "");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
  // Setting the text makes the edit control notify its dialog just as typing would, and that is
  // when the procedure decides about OK.
  SetDlgItemTextA(dialog, IDC_TEXT, "x");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
  SetDlgItemTextA(dialog, IDC_TEXT, "");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
}

TEST_F(PromptDialogTest, PasswordPromptKeepsEightyCharactersOrNothing) {
  // In the UTF-8 code page a character takes up to four bytes; the cut falls between two.
  const std::string umlauts = Repeated("\xC3\xBC", 79);
  const struct {
    std::string Typed;
    UINT Message;
    WPARAM Command;
    std::string Password;
  } cases[] = {{std::string(80, 'p') + "dropped", WM_COMMAND, IDOK, std::string(80, 'p')},
               {umlauts + "\xF0\x9F\x98\x80\xC3\xBC", WM_COMMAND, IDOK, umlauts + "\xF0\x9F\x98\x80"},
               {"typed", WM_COMMAND, IDCANCEL, ""},
               {"typed", WM_CLOSE, 0, ""}};
  for (const auto& c : cases) {
    Password = "before";
    const HWND dialog = Open("PASSWD", PasswordDialogProc);
    SetDlgItemTextA(dialog, IDC_TEXT, c.Typed.c_str());
    SendMessageA(dialog, c.Message, c.Command, 0);
    EXPECT_EQ(Password, c.Password) << c.Message << " " << c.Command;
  }
}

TEST_F(PromptDialogTest, FileExistAsksWithThePathAndDontAskSetsThePolicy) {
  // With the box checked, OK turns into mode 0, overwrite, and Cancel into mode 1, keep existing;
  // without it the answer holds for this file alone and the mode stays 2.
  const struct {
    WPARAM Answer;
    bool DontAsk;
    std::uint16_t Mode;
    int Radio;  // 0: none checked
  } cases[] = {{IDOK, true, 0, IDC_OVERWRITE},
               {IDCANCEL, true, 1, IDC_KEEP_EXISTING},
               {IDOK, false, 2, 0},
               {IDCANCEL, false, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Answer << " " << c.DontAsk);
    // Starts at 2, which neither answer stores, so any change of the policy is visible.
    Header.OverwriteMode = 2;
    // Has to exist before the question is answered, because the procedure also checks the matching
    // radio button in the main dialog.
    MainDialogWindow = Open("MAINDIALOG", TemplateOnly);
    const HWND dialog = Open("FILEEXIST", FileExistDialogProc);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), "Confirm overwrite");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_TEXT)),
              "C:\\dest\\sub\\file.txt already exists, overwrite ?");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
    if (c.DontAsk) CheckDlgButton(dialog, IDC_DONT_ASK, BST_CHECKED);
    SendMessageA(dialog, WM_COMMAND, c.Answer, 0);
    EXPECT_EQ(Header.OverwriteMode, c.Mode);
    const HWND main = static_cast<HWND>(MainDialogWindow);
    for (const int id : {IDC_OVERWRITE, IDC_KEEP_EXISTING, IDC_CONFIRM})
      EXPECT_EQ(IsDlgButtonChecked(main, id) == BST_CHECKED, id == c.Radio) << id;
  }
}
}  // namespace
