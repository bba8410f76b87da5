#include "startup/licence.h"

#include "startup/command_line.h"
#include "startup/os_access.h"
#include "strings/FWSFXStrings19.h"
#include "strings/run_log.h"

void AcceptLicence(const std::vector<std::uint8_t>& text) {
  if (Switches.Silent != SilentMode::Off) {
    LogLine("licence", "accepted silently");
    return;
  }
  // Close in the main dialog ends a run that is not silent with 0 too.
  if (!ShowLicenceDialog(text)) EndProgram(0);
}
