#include <windows.h>

#include "dialogs/FWSFXDialogs19.h"
#include "extract/extract_entry.h"
#include "startup/command_line.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"
#include "strings/run_log.h"

namespace {
// Asking the queue is a round trip to the window server under Wine, which over many small
// entries would take much of the run: it is asked at most this often, so that input still gets
// through and a Close is seen well within 100 ms.
constexpr DWORD PumpInterval = 50;  // ms
DWORD LastPump;
}  // namespace

void ProcessPendingMessages() {
  const DWORD now = GetTickCount();
  if (now - LastPump < PumpInterval) return;
  LastPump = now;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (IsDialogMessageA(nullptr, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// A silent run asks for no password: the entry is refused.
bool AskPassword(WindowHandle owner) {
  ApplyFinishedFiles();
  if (Switches.Silent != SilentMode::Off) {
    LogMessage(MsgPasswordFor, FormatMessageText(MsgPasswordFor, TargetPath));
    return false;
  }
  return DialogBoxParamA(static_cast<HINSTANCE>(ModuleInstance), "PASSWD",
                         static_cast<HWND>(owner), PasswordDialogProc, 0) == IDOK;
}

// The user's sound for errors, played without waiting for it.
void SignalWrongPassword() { MessageBeep(MB_ICONHAND); }
