// The launch checks as Windows answers them: version, command line, signature.
#include <windows.h>

#include <gtest/gtest.h>

#include "startup/launch_checks.h"
#include "support/core_test.h"
#include "trust/FWSFXWinTrust.h"

namespace {
std::string OwnPath() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

TEST(LaunchChecks, WindowsVersionIsMajorTimesThousandPlusMinor) {
  const DWORD version = GetVersion();
  // GetVersion holds the major version in the lowest byte and the minor one in the next, so 6.1
  // becomes 6 * 1000 + 1 = 6001.
  EXPECT_EQ(WindowsVersion(), LOBYTE(LOWORD(version)) * 1000 + HIBYTE(LOWORD(version)));
}

TEST(LaunchChecks, CommandLineSwitch) {
  // The switch counts only as the very last two characters, in either case, and only after a blank
  // or tab or as the whole line; a blank behind it already spoils it.
  struct Case {
    const char* Line;
    bool Expected;
  } cases[] = {
      {"C:\\dl\\setup.exe /M", true},
      {"C:\\dl\\setup.exe /m", true},
      {"C:\\dl\\setup.exe\t/M", true},
      {"/M", true},
      {"C:\\dl\\setup.exe /MX", false},
      {"C:\\dl\\setup.exe /M ", false},
      {"\"C:\\dl\\setup.exe\"/M", false},  // no blank before the switch
      {"C:\\dl\\setup.exe -M", false},
      {"M", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(EndsWithMSwitch(c.Line), c.Expected);
  }
  EXPECT_FALSE(EndsWithMSwitch(nullptr));
  // This one reads the real command line, so it holds only while the test program is started
  // without the switch at its end; the message shows the line if not.
  EXPECT_FALSE(CommandLineEndsWithM()) << GetCommandLineA();
}

TEST(LaunchChecks, SignatureCheck) {
  EXPECT_EQ(VerifyFileTrust("", -1), 87);
  // The test program carries no signature.
  EXPECT_NE(VerifyFileTrust(OwnPath(), -1), 0);
}

class LaunchChecksTest : public CoreTest {};

TEST_F(LaunchChecksTest, UnsignedFileLeavesAutomaticModeOnlyWithOption0100) {
  // The file under check is the running test program, which carries no signature.
  ExePath = OwnPath();
  Header.Options = OptionAutomatic;
  LaunchChecks();
  EXPECT_EQ(Header.Options, OptionAutomatic) << "without 0x0100 nothing is checked";

  // In the form major times 1000 plus minor, 6000 is version 6.0.
  if (WindowsVersion() < 6000) GTEST_SKIP() << "no signature check before Windows Vista";
  // OptionFolders has no part in the check; it is set to show that only the automatic bit is
  // cleared and the others survive.
  Header.Options = OptionAutomatic | OptionMayLeaveAutomatic | OptionFolders;
  LaunchChecks();
  EXPECT_EQ(Header.Options, OptionMayLeaveAutomatic | OptionFolders);
}
}  // namespace
