// The launch checks' option and file-name rules. The host has no signature check and no
// command-line switch, so here only the name decides.
#include <gtest/gtest.h>

#include "startup/launch_checks.h"
#include "support/core_test.h"

namespace {
class LaunchChecksTest : public CoreTest {};

TEST_F(LaunchChecksTest, FileNamesThatLeaveAutomaticMode) {
  constexpr std::uint16_t checked = OptionAutomatic | OptionMayLeaveAutomatic | OptionHideList;
  struct Case {
    std::uint16_t Options;
    const char* Path;
    std::uint16_t Expected;
  } cases[] = {
      {checked, "C:\\dl\\Setup.exe", checked & ~OptionAutomatic},
      {checked, "C:\\dl\\setup.exe", checked & ~OptionAutomatic},
      {checked, "C:\\dl\\SETUP.EXE", checked & ~OptionAutomatic},
      {checked, "C:\\dl\\!archive.exe", checked & ~OptionAutomatic},
      {checked, "C:\\dl\\archive.exe", checked},
      {checked, "C:\\dl\\my setup.exe", checked},
      {checked, "C:\\dl\\Setup.exe.exe", checked},
      {checked, "C:\\!dl\\archive!.exe", checked},  // only the name's first character counts
      {OptionAutomatic, "C:\\dl\\Setup.exe", OptionAutomatic},
      {OptionMayLeaveAutomatic, "C:\\dl\\!Setup.exe", OptionMayLeaveAutomatic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    Header.Options = c.Options;
    ExePath = c.Path;
    LaunchChecks();
    EXPECT_EQ(Header.Options, c.Expected);
  }
}
}  // namespace
