// The command line's switches: each row a whole command line and the record it fills.
#include <gtest/gtest.h>

#include "actions/after_extraction.h"
#include "startup/FWSFXVars19.h"
#include "startup/command_line.h"
#include "support/core_test.h"

namespace {
class CommandLineTest : public CoreTest {};

// One command line and the whole record expected from it. An Overwrite of -1 means that no valid
// /O= was given, 0 is overwrite and 1 is skip.
struct Row {
  const char* Line;
  SilentMode Silent;
  const char* Destination;  // null: no /D=
  int Overwrite;
  const char* Log;
  bool NoRun, Wait, Help;
  const char* Shows;
};

// /SILENT gives Progress; /S and /VERYSILENT give Hidden, which wins when both kinds are given.
constexpr SilentMode Off = SilentMode::Off, Progress = SilentMode::ShowProgress,
                     Hidden = SilentMode::Hidden;

const Row Rows[] = {
    {"setup.exe", Off, nullptr, -1, "", false, false, false, "no switches"},
    {"\"C:\\My Files\\setup.exe\" /S", Hidden, nullptr, -1, "", false, false, false,
     "a quoted program path with a blank"},
    {"\"C:\\a\\s /S.exe\"", Off, nullptr, -1, "", false, false, false,
     "a switch inside the quoted program path"},
    {"setup.exe /s", Hidden, nullptr, -1, "", false, false, false, "case ignored"},
    {"setup.exe /VerySilent /SILENT", Hidden, nullptr, -1, "", false, false, false,
     "/SILENT does not undo /VERYSILENT"},
    {"setup.exe\t/silent  /norun /Wait", Progress, nullptr, -1, "", true, true, false,
     "tabs and runs of blanks"},
    {"setup.exe /? /x /SILENTLY /S= S /O=maybe", Off, nullptr, -1, "", false, false, true,
     "unknown words and near misses ignored"},
    {"setup.exe /O=Overwrite", Off, nullptr, 0, "", false, false, false, "overwrite"},
    {"setup.exe /o=SKIP", Off, nullptr, 1, "", false, false, false, "skip"},
    {"setup.exe /O=newer /O=NEWEST", Off, nullptr, 4, "", false, false, false, "only newer"},
    {"setup.exe /LOG=C:\\x.log", Off, nullptr, -1, "C:\\x.log", false, false, false, "a log"},
    {"setup.exe /LOG=\"C:\\a b\\x.log\" /S", Hidden, nullptr, -1, "C:\\a b\\x.log", false, false,
     false, "a quoted log path with a blank"},
    {"setup.exe \"/LOG=C:\\a b\\x.log\"", Off, nullptr, -1, "C:\\a b\\x.log", false, false,
     false, "the whole switch quoted"},
    {"setup.exe /S /D=C:\\Program Files\\X  ", Hidden, "C:\\Program Files\\X", -1, "", false,
     false, false, "the rest of the line, blanks and all, trailing blanks cut"},
    {"setup.exe \"/D=C:\\Program Files\\X\"", Off, "C:\\Program Files\\X", -1, "", false, false,
     false, "the whole switch quoted, as launchers quote an argument"},
    {"setup.exe /d=\"C:\\Program Files\\X\"", Off, "C:\\Program Files\\X", -1, "", false, false,
     false, "the path quoted"},
    {"setup.exe /D=C:\\x /S /M", Off, "C:\\x /S /M", -1, "", false, false, false,
     "what follows /D= is the path"},
    {"setup.exe /D=", Off, "", -1, "", false, false, false, "an empty destination is given"},
    {"setup.exe /D=\"\"\"", Off, "\"", -1, "", false, false, false,
     "only one pair of quotes comes off"},
};

TEST_F(CommandLineTest, FillsTheRecord) {
  for (const Row& row : Rows) {
    // Switches is shared, and a line sets only what it mentions. Without the reset, the Hidden of
    // one row would still be there in the next.
    ResetSharedState();
    ParseCommandLine(row.Line);
    SCOPED_TRACE(row.Shows);
    EXPECT_EQ(Switches.Silent, row.Silent);
    // An empty path alone cannot tell "/D=" from no switch at all, so the flag is compared
    // separately.
    EXPECT_EQ(Switches.GivesDestination, row.Destination != nullptr);
    EXPECT_EQ(Switches.Destination, row.Destination != nullptr ? row.Destination : "");
    EXPECT_EQ(Switches.Overwrite, row.Overwrite);
    EXPECT_EQ(Switches.LogPath, row.Log);
    EXPECT_EQ(Switches.NoRun, row.NoRun);
    EXPECT_EQ(Switches.Wait, row.Wait);
    EXPECT_EQ(Switches.ShowHelp, row.Help);
  }
}

// The header's values stand first and the switches override them: mode 2 becomes 1, /NORUN empties
// the command, and a silent mode turns on the automatic option. Applied before the header is read,
// the switches would be overwritten by it.
TEST_F(CommandLineTest, SwitchesApplyAfterTheHeader) {
  Header.OverwriteMode = 2;
  RunCommand = "><setup.exe";
  Switches.Overwrite = 1;
  Switches.NoRun = true;
  Switches.Silent = SilentMode::ShowProgress;
  ApplySwitches();
  EXPECT_EQ(Header.OverwriteMode, 1);
  EXPECT_EQ(RunCommand, "");
  EXPECT_TRUE(Header.Options & OptionAutomatic);
}

// With no silent mode the awaited command's exit code is returned as it is, even after a failed
// run. In a silent mode an incomplete run or a shown error box gives 1 instead, whatever the
// command returned: Progress, not completed, with 7 gives 1.
TEST_F(CommandLineTest, ExitCodeOfTheRun) {
  struct Case {
    SilentMode Silent;
    bool Completed, ErrorShown;
    int Waited, Expected;
  } cases[] = {
      {Off, true, false, 0, 0},  {Off, false, true, 0, 0},   {Off, true, false, 7, 7},
      {Hidden, true, false, 0, 0}, {Hidden, false, false, 0, 1}, {Hidden, true, true, 0, 1},
      {Progress, true, false, 7, 7}, {Progress, false, false, 7, 1},
  };
  for (const Case& c : cases) {
    Switches.Silent = c.Silent;
    ErrorBoxShown = c.ErrorShown;
    CommandExitCode = c.Waited;
    EXPECT_EQ(RunExitCode(c.Completed), c.Expected)
        << static_cast<int>(c.Silent) << c.Completed << c.ErrorShown << c.Waited;
  }
}
}  // namespace
