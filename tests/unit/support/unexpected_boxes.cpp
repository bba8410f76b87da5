// Windows test runs: a message box that a test did not arrange for would wait for a click that
// never comes. Each one is answered at once and reported as a failure with its text.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

namespace {
constexpr int BoxTextId = 0xFFFF;  // the static control that holds a message box's text

LRESULT CALLBACK AnswerBoxes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    const HWND text = GetDlgItem(window, BoxTextId);
    if (lstrcmpA(className, "#32770") == 0 && text != nullptr) {
      char message[512] = {};
      GetWindowTextA(text, message, sizeof message);
      ADD_FAILURE() << "unexpected message box: " << message;
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(window, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class UnexpectedBoxes : public ::testing::Environment {
 public:
  void SetUp() override {
    SetWindowsHookExA(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
  }
};

[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new UnexpectedBoxes);
}  // namespace
#endif
