#include "extract/crc32.h"
#include "extract/extract_entry.h"
#include "startup/command_line.h"
#include "startup/os_access.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"
#include "strings/run_log.h"

bool ErrorBoxShown = false;
std::uint32_t AnsweredDiskPrompt = 0;

namespace {
constexpr unsigned BoxButtons = 0x000F, BoxIcons = 0x00F0, BoxDefaultButton = 0x0F00;
constexpr unsigned DefaultButtonShift = 8;

// The answers of the buttons of each MB_ button set (MB_OK ... MB_CANCELTRYCONTINUE) in their
// order, 0 where a set has fewer.
constexpr std::uint8_t ButtonSets[][3] = {
    {1, 0, 0}, {1, 2, 0}, {3, 4, 5}, {6, 7, 2}, {6, 7, 0}, {4, 2, 0}, {2, 10, 11},
};

// Picks the default button of the style: 0x104 selects set 4 and index 1, hence 7, while an index
// without a button falls back to the first answer.
int SilentAnswer(const std::string& text, unsigned style, unsigned id) {
  if (id == MsgInsertDisk) {
    std::uint32_t crc = 0;
    UpdateCrc(text.data(), static_cast<std::int32_t>(text.size()), crc);
    // The same disk prompt twice in a row is cancelled, otherwise a silent run could go on
    // answering it without end.
    if (crc == AnsweredDiskPrompt) return AnswerCancel;
    AnsweredDiskPrompt = crc;
  }
  const unsigned set = style & BoxButtons;
  const std::uint8_t* answers = ButtonSets[set < std::size(ButtonSets) ? set : 0];
  const unsigned n = (style & BoxDefaultButton) >> DefaultButtonShift;
  return n < 3 && answers[n] != 0 ? answers[n] : answers[0];
}

// An empty text skips the box but still ends the program.
[[noreturn]] void EndAfterError(const std::string& text, unsigned id) {
  if (!text.empty()) ShowError(nullptr, text, id);
  EndProgram(1);
}
}  // namespace

int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   unsigned style, unsigned id) {
  // What earlier entries of a run left comes before anything a later one shows.
  ApplyFinishedFiles();
  LogMessage(id, text);
  if (id != 0 && (style & BoxIcons) == BoxIconError) ErrorBoxShown = true;
  if (Switches.Silent != SilentMode::Off) return SilentAnswer(text, style, id);
  return SystemMessageBox(owner, text.c_str(), caption.c_str(), style | BoxTaskModal);
}

void ShowError(WindowHandle owner, const std::string& text, unsigned id) {
  ShowMessageBox(owner, text, MessageText(MsgErrorCaption), BoxIconError | BoxOk, id);
}

void ReportError(WindowHandle owner, unsigned id, const std::string& argument) {
  ShowError(owner, FormatMessageText(id, argument), id);
}

void FatalError(unsigned id, const char* argument) {
  std::string text = MessageText(id);
  if (argument != nullptr) text = FillPlaceholder(text, argument);
  EndAfterError(text, id);
}

void FatalText(const std::string& text) { EndAfterError(text, 0); }

void FatalNoMemory() { FatalText("no memory"); }

void FatalReadingArchive() { FatalError(MsgErrorReadingArchive, ExePath.c_str()); }

void FatalArchiveCorrupted() { FatalError(MsgArchiveCorrupted); }
