// The real LANGS template with its real procedure; the test executable carries every language.
#include <windows.h>

#include <gtest/gtest.h>

#include "resources/dialog_ids.h"
#include "strings/language_choice.h"
#include "strings/text_blocks.h"
#include "support/core_test.h"
#include "support/dialog_test.h"

namespace {
std::string NativeName(LCID language) {
  char name[360] = {};
  GetLocaleInfoA(language, LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP, name, sizeof name);
  return name;
}

class LanguageDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), "LANGS", nullptr, LanguageDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    list_ = GetDlgItem(dialog_, IDC_LANGUAGE_LIST);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    CoreTest::TearDown();
  }
  HWND dialog_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(LanguageDialogTest, ListsTheDefaultAndEveryBlockWithItsNumber) {
  char title[100] = {};
  GetWindowTextA(dialog_, title, sizeof title);
  EXPECT_STREQ(title, "Callo Self-Extractor");
  const struct {
    std::string Name;
    LRESULT Number;
  } expected[] = {{"Default (US)", 0}, {NativeName(0x0407), 1}, {NativeName(0x040C), 2}, {NativeName(0x0C0A), 3}};
  ASSERT_EQ(SendMessageA(list_, CB_GETCOUNT, 0, 0), 4);
  for (int entry = 0; entry < 4; ++entry) {
    char name[360] = {};
    SendMessageA(list_, CB_GETLBTEXT, entry, reinterpret_cast<LPARAM>(name));
    EXPECT_EQ(name, expected[entry].Name);
    EXPECT_FALSE(expected[entry].Name.empty());
    EXPECT_EQ(SendMessageA(list_, CB_GETITEMDATA, entry, 0), expected[entry].Number);
  }
}

TEST_F(LanguageDialogTest, OkTakesTheTypedEntryCancelTheDefault) {
  const struct {
    std::string Typed;
    WORD Button;
    int Chosen;
  } cases[] = {
      {NativeName(0x040C), IDOK, 2},
      {CharUpperA(NativeName(0x0C0A).data()), IDOK, 3},  // any case
      {"default (us)", IDOK, 0},
      {"Klingon", IDOK, -1},
      {NativeName(0x0407), IDCANCEL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    // No case expects 99, so an answer that leaves ChosenLanguage untouched fails.
    ChosenLanguage = 99;
    // Only the text is set and no entry is selected, so the procedure has to find the entry by its
    // name; a text that matches none, such as Klingon, gives -1.
    SetWindowTextA(list_, c.Typed.c_str());
    SendMessageA(dialog_, WM_COMMAND, c.Button, 0);
    EXPECT_EQ(ChosenLanguage, c.Chosen);
  }
}
}  // namespace
