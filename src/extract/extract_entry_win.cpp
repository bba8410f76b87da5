#include <windows.h>

#include "dialogs/FWSFXDialogs19.h"
#include "extract/extract_entry.h"

void ProcessPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (IsDialogMessageA(nullptr, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool AskPassword(WindowHandle owner) {
  return DialogBoxParamA(static_cast<HINSTANCE>(ModuleInstance), "PASSWD",
                         static_cast<HWND>(owner), PasswordDialogProc, 0) == IDOK;
}

void SignalWrongPassword() { Beep(0, 0); }
