#include "startup/os_access.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   unsigned style) {
  return SystemMessageBox(owner, text.c_str(), caption.c_str(), style | BoxTaskModal);
}

void ShowError(WindowHandle owner, const std::string& text) {
  ShowMessageBox(owner, text, MessageText(MsgErrorCaption), BoxIconError | BoxOk);
}

void ReportError(WindowHandle owner, unsigned id, const std::string& argument) {
  ShowError(owner, FormatMessageText(id, argument));
}

void FatalError(unsigned id, const char* argument) {
  std::string text = MessageText(id);
  if (argument != nullptr) text = FillPlaceholder(text, argument);
  FatalText(text);
}

void FatalText(const std::string& text) {
  if (!text.empty()) ShowError(nullptr, text);
  EndProgram(1);
}
