/*
 * Clears one bit of the shared Header.Options according to file trust, command line and file name,
 * so Header, ExePath and Switches must be set beforehand.
 */
#include "startup/launch_checks.h"

#include "startup/FWSFXVars19.h"
#include "startup/command_line.h"
#include "startup/path_helpers.h"
#include "trust/FWSFXWinTrust.h"

namespace {
constexpr int FirstVersionWithTrustCheck = 6000;  // Windows Vista
constexpr int DefaultTrustFlags = -1;
}  // namespace

void LaunchChecks() {
  constexpr std::uint16_t both = OptionAutomatic | OptionMayLeaveAutomatic;
  if ((Header.Options & both) != both) return;
  const std::string name = NameOfPath(ExePath);
  // The version test stands before VerifyFileTrust, so below 6000 that check is not called.
  const bool leaveAutomatic =
      (WindowsVersion() >= FirstVersionWithTrustCheck &&
       VerifyFileTrust(ExePath, DefaultTrustFlags) != 0) ||
      (!Switches.GivesDestination && CommandLineEndsWithM()) || TextEquals(name, "Setup.exe") ||
      name.starts_with('!');
  if (leaveAutomatic) Header.Options &= static_cast<std::uint16_t>(~OptionAutomatic);
}
