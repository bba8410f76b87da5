// The text side of the after-extraction action: command parts, the check box and failure texts,
// backslash runs, the .inf test and the RunOnce command. The paths named here do not exist, so
// that no short form replaces them.
#include <gtest/gtest.h>

#include "actions/after_extraction.h"
#include "support/core_test.h"

namespace {
// Loads the four message texts the action needs: 12 and 16 for a file that is run, 13 and 17 for
// an .inf file that is installed.
class AfterExtractionTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The first >< takes the file's name and the second the parameters. The blank between them
    // belongs to the text, so a command without parameters leaves a trailing blank.
    LoadCatalogue(DefaultCatalogue,
                  StringBlockBytes({{12, "Couldn't run >< ><"},
                                    {13, "Couldn't install >< ><"},
                                    {16, "After extraction, run: >< ><"},
                                    {17, "After extraction, install: >< ><"}}));
  }
};

TEST_F(AfterExtractionTest, CommandPartsAndTexts) {
  // The first | ends the file part and a later one stays in the parameters; >< stands for the
  // destination with its trailing backslash. So "><\setup.exe" gives two backslashes in a row, and
  // "-d ><|x" gives "-d C:\Out\|x". The texts show only what follows the last slash or backslash
  // of each part: "|x" there, and "q" for "/q".
  const struct {
    const char* Command;
    const char* Destination;
    const char* File;        // CommandPart(1)
    const char* Parameters;  // CommandPart(2)
    const char* Prompt;      // AfterExtractionPrompt
    const char* Failure;     // AfterExtractionFailure
  } cases[] = {
      {"setup.exe|/q", "C:\\Out", "setup.exe", "/q", "After extraction, run: setup.exe q",
       "Couldn't run setup.exe q"},
      {"><readme.txt", "C:\\Out", "C:\\Out\\readme.txt", "",
       "After extraction, run: readme.txt ", "Couldn't run readme.txt "},
      // The folder itself: the texts name the folder.
      {"><", "C:\\Out\\Docs\\", "C:\\Out\\Docs\\", "", "After extraction, run: Docs ",
       "Couldn't run Docs "},
      {"><\\setup.exe|-d ><|x", "C:\\Out", "C:\\Out\\\\setup.exe", "-d C:\\Out\\|x",
       "After extraction, run: setup.exe |x", "Couldn't run setup.exe |x"},
      {"Driver.INF|x", "C:\\Out", "Driver.INF", "x", "After extraction, install: Driver.INF x",
       "Couldn't install Driver.INF x"},
      {"a.sh", "", "a.sh", "", "After extraction, run: a.sh ", "Couldn't run a.sh "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    RunCommand = c.Command;
    // Set again for each row, because CommandPart changes the folder itself by adding the
    // backslash.
    DestinationFolder = c.Destination;
    EXPECT_EQ(CommandPart(1), c.File);
    EXPECT_EQ(CommandPart(2), c.Parameters);
    EXPECT_EQ(AfterExtractionPrompt(), c.Prompt);
    EXPECT_EQ(AfterExtractionFailure(), c.Failure);
  }
}

// The backslash is added even when the command holds no ><. A folder that has one gets no second,
// and an empty folder stays empty: a lone backslash would name the root of the drive.
TEST_F(AfterExtractionTest, CommandPartGivesTheDestinationATrailingBackslash) {
  RunCommand = "x.exe";
  for (const auto& [before, after] : {std::pair{"C:\\Out", "C:\\Out\\"}, {"C:\\Out\\", "C:\\Out\\"}, {"", ""}}) {
    DestinationFolder = before;
    CommandPart(2);
    EXPECT_EQ(DestinationFolder, after);
  }
}

// Each run shrinks to one backslash, except that a run of two or more at the very start becomes
// two, so three before "server" leave two.
TEST(AfterExtractionText, CollapseBackslashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Out\\\\setup.exe", "C:\\Out\\setup.exe"},
      {"C:\\\\\\a\\\\b\\", "C:\\a\\b\\"},
      {"\\\\server\\share\\\\setup.exe", "\\\\server\\share\\setup.exe"},  // network path kept
      {"\\\\\\server\\x", "\\\\server\\x"},
      {"\\", "\\"},
      {"", ""},
      {"plain", "plain"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CollapseBackslashes(text), expected) << text;
}

// Only the end of the name counts, in either case of letters, and the dot is part of it: ".Inf"
// passes, "inf" does not.
TEST(AfterExtractionText, IsInfFile) {
  for (const char* yes : {"a.inf", "Driver.INF", ".Inf", "C:\\x\\setup.iNf"}) EXPECT_TRUE(IsInfFile(yes)) << yes;
  for (const char* no : {"inf", ".in", "a.inf.exe", "a.infx", "", "setup.exe"}) EXPECT_FALSE(IsInfFile(no)) << no;
}

// The argument chooses the shell: 5000 and 6001 give cmd.exe, 4090 gives command.com, which has no
// rd /s and cannot redirect with 2>. The quotes keep a temporary path with blanks in one piece,
// and %temp% is left for the shell to expand.
TEST_F(AfterExtractionTest, TempFolderRemovalCommand) {
  VolatileName = "sfx0000";
  EXPECT_EQ(TempFolderRemovalCommand(6001), "cmd.exe /c @rd /s /q \"%temp%\\sfx0000\">nul 2>nul");
  EXPECT_EQ(TempFolderRemovalCommand(5000), "cmd.exe /c @rd /s /q \"%temp%\\sfx0000\">nul 2>nul");
  EXPECT_EQ(TempFolderRemovalCommand(4090), "command.com /c deltree /y \"%temp%\\sfx0000\">nul");
}
}  // namespace
