// The host's stand-ins for the dialog's side of a run: the password prompt answers from a
// script, pending messages are a hook a test may set, and output files are finished at once.
#include "extract/crypt.h"
#include "extract/extract_entry.h"
#include "host/host_stand_in.h"

std::deque<std::string> PasswordAnswers;
int PasswordPrompts = 0;
int WrongPasswordSignals = 0;
std::function<void()> PendingMessages;

void ProcessPendingMessages() {
  if (PendingMessages) PendingMessages();
}

bool AskPassword(WindowHandle) {
  ++PasswordPrompts;
  Password.clear();
  if (PasswordAnswers.empty()) return false;
  Password = PasswordAnswers.front();
  PasswordAnswers.pop_front();
  return !Password.empty();
}

void SignalWrongPassword() { ++WrongPasswordSignals; }

void ApplyFinishedFiles(int) {}
