// The folder browser's callback against a stand-in browser window: the start selection and title,
// and OK for items with and without a file-system path.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "dialogs/folder_browser.h"
#include "strings/text_blocks.h"
#include "support/core_test.h"
#include "support/dialog_test.h"

namespace {
// The two globals hold what StandInProc last received; SelectedPath is a borrowed pointer, good
// only as long as the string that the test passed in.
WPARAM SelectionByPath = 0;
const char* SelectedPath = nullptr;

// Records the selection request instead of acting on it. Everything else goes to DefWindowProcA,
// which also stores the window text, so the title test can read it back with GetWindowTextA.
LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BFFM_SETSELECTIONA) {
    SelectionByPath = wParam;
    SelectedPath = reinterpret_cast<const char*>(lParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class FolderBrowserTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    WNDCLASSA type = {};
    type.lpfnWndProc = StandInProc;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = "FolderBrowserStandIn";
    RegisterClassA(&type);
    browser_ = CreateWindowA("FolderBrowserStandIn", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ok_ = CreateWindowA("BUTTON", "OK", WS_CHILD, 0, 0, 40, 20, browser_,
                        reinterpret_cast<HMENU>(IDOK), GetModuleHandleA(nullptr), nullptr);
  }
  void TearDown() override {
    DestroyWindow(browser_);
    CoreTest::TearDown();
  }
  HWND browser_ = nullptr, ok_ = nullptr;
};

TEST_F(FolderBrowserTest, StartSelectsTheFolderByPathAndTitlesTheWindow) {
  const char* folder = "C:\\Program Files\\Something";
  EXPECT_EQ(BrowseCallback(browser_, BFFM_INITIALIZED, 0, reinterpret_cast<LPARAM>(folder)), 0);
  EXPECT_EQ(SelectionByPath, static_cast<WPARAM>(TRUE));
  // This compares pointers, not text: the callback has to pass on the very string it was given.
  EXPECT_EQ(SelectedPath, folder);
  char title[100] = {};
  GetWindowTextA(browser_, title, sizeof title);
  EXPECT_STREQ(title, "Please choose the destination directory");
}

TEST_F(FolderBrowserTest, OkIsDisabledForAnItemWithoutFileSystemPath) {
  const struct {
    int Folder;
    bool OkEnabled;
  } cases[] = {{CSIDL_WINDOWS, true}, {CSIDL_DRIVES, false}, {CSIDL_PROFILE, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Folder);
    // Each case starts with OK enabled, so a disabled button afterwards must come from the
    // callback; only the profile case undoes this, to show that a folder with a path does not
    // enable it again.
    EnableWindow(ok_, TRUE);
    LPITEMIDLIST item = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, c.Folder, &item), S_OK);
    // The callback never enables OK itself; with a path it leaves the button as it is.
    if (c.Folder == CSIDL_PROFILE) EnableWindow(ok_, FALSE);
    BrowseCallback(browser_, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(item), 0);
    EXPECT_EQ(IsWindowEnabled(ok_) != FALSE, c.OkEnabled);
    ILFree(item);
  }
}
}  // namespace
