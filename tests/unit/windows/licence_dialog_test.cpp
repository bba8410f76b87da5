// The real LICENCE template with its real procedure: the texts it shows, the licence whole in
// UTF-16, and how each way of answering ends it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/FWSFXDialogs19.h"
#include "resources/dialog_ids.h"
#include "support/core_test.h"
#include "support/dialog_test.h"
#include "support/dialog_windows.h"

namespace {
std::vector<std::uint8_t> Utf8(const std::string& text) { return {text.begin(), text.end()}; }

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), static_cast<int>(wide.size()))));
  return wide;
}

std::wstring WideWindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Greek and Japanese, which no legacy ANSI code page holds together, over some 1 MiB.
const std::string Long = "Licence\r\n" +
                         Repeated("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
                                  "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E terms of use\r\n", 30000) +
                         "The last line.";

class LicenceDialogTest : public DialogTest {
 protected:
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    CoreTest::TearDown();
  }
  HWND Open(const std::vector<std::uint8_t>& text) {
    dialog_ = CreateDialogParamA(Module(), "LICENCE", nullptr, LicenceDialogProc, reinterpret_cast<LPARAM>(&text));
    return dialog_;
  }
  HWND dialog_ = nullptr;
};

TEST_F(LicenceDialogTest, ShowsTheTextWholeInAReadOnlyScrolledEditWithDeclineAsDefault) {
  const std::vector<std::uint8_t> text = Utf8(Long);
  ASSERT_GT(text.size(), 1000000u);
  const HWND dialog = Open(text);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(dialog), "Licence agreement");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDOK)), "I &accept");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDCANCEL)), "&Decline");
  const HWND edit = GetDlgItem(dialog, IDC_TEXT);
  const LONG style = GetWindowLongA(edit, GWL_STYLE);
  EXPECT_EQ(style & (ES_MULTILINE | ES_READONLY | WS_VSCROLL), ES_MULTILINE | ES_READONLY | WS_VSCROLL);
  EXPECT_FALSE(style & ES_WANTRETURN) << "Enter presses the default button";
  const std::wstring shown = WideWindowText(edit);
  EXPECT_EQ(shown.size(), Wide(Long).size());
  EXPECT_TRUE(shown == Wide(Long)) << "the text whole, to its last line";
  EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDCANCEL, DC_HASDEFID));
  EXPECT_EQ(GetFocus(), edit);
  DWORD start = 1, end = 1;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end, 0u) << "nothing selected at first, the caret at the start";
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the text shown from its start";
  EXPECT_EQ(SendMessageA(edit, EM_CANUNDO, 0, 0), 0) << "nothing to undo";
}

// Messages posted into the modal loop once the dialog is up, to the control that has the focus.
struct Answer {
  const char* What;
  UINT Message;
  WPARAM Parameter;
  INT_PTR Result;
};
const Answer* Pending;

INT_PTR CALLBACK Answered(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR handled = LicenceDialogProc(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG) {
    const HWND target = Pending->Message == WM_KEYDOWN ? GetFocus() : dialog;
    PostMessageA(target, Pending->Message, Pending->Parameter, 0);
  }
  return handled;
}

TEST_F(LicenceDialogTest, AcceptEndsWithOneEveryOtherAnswerDeclines) {
  const std::vector<std::uint8_t> text = Utf8("Terms");
  const Answer answers[] = {
      {"Accept", WM_COMMAND, IDOK, IDOK},
      {"Decline", WM_COMMAND, IDCANCEL, IDCANCEL},
      {"Esc in the text", WM_KEYDOWN, VK_ESCAPE, IDCANCEL},
      {"Enter in the text: the default button", WM_KEYDOWN, VK_RETURN, IDCANCEL},
      {"the close box", WM_CLOSE, 0, IDCANCEL},
  };
  for (const Answer& answer : answers) {
    Pending = &answer;
    EXPECT_EQ(DialogBoxParamA(Module(), "LICENCE", nullptr, Answered, reinterpret_cast<LPARAM>(&text)), answer.Result)
        << answer.What;
  }
}
}  // namespace
