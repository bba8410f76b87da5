// A silent run through the box gateway: no box is shown, each gets its default answer, and the
// run log holds every message, the files and the exit code.
#include <gtest/gtest.h>

#include "host/host_stand_in.h"
#include "startup/command_line.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"
#include "strings/run_log.h"
#include "support/core_test.h"
#include "support/test_files.h"

namespace {
class SilentBoxesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Switches.Silent = SilentMode::Hidden;
  }
};

TEST_F(SilentBoxesTest, EachBoxGetsItsDefaultButton) {
  struct Row {
    unsigned Style;
    int Answer;
  } rows[] = {
      {0x0000, AnswerOk},  // MB_OK
      {0x0001, AnswerOk},  // MB_OKCANCEL
      {0x0101, AnswerCancel},
      {0x0301, AnswerOk},  // a fourth button it does not have: the first
      {0x0002, AnswerAbort},  // MB_ABORTRETRYIGNORE
      {0x0202, 5},             // IDIGNORE
      {0x0003, AnswerYes},     // MB_YESNOCANCEL
      {0x0203, AnswerCancel},
      {0x0104, AnswerNo},      // MB_YESNO, MB_DEFBUTTON2
      {0x4104, AnswerNo},      // MB_HELP is not counted
      {0x0005, 4},             // MB_RETRYCANCEL: IDRETRY
      {0x0206, 11},            // MB_CANCELTRYCONTINUE: IDCONTINUE
      {0x0037, AnswerOk},      // no such button set
  };
  for (const Row& row : rows)
    EXPECT_EQ(ShowMessageBox(nullptr, "text", "caption", row.Style), row.Answer) << row.Style;
  EXPECT_TRUE(RecordedBoxes.empty());
}

TEST_F(SilentBoxesTest, ADiskPromptAskedAgainIsCancelled) {
  const auto ask = [](const char* text) {
    return ShowMessageBox(nullptr, text, "caption", BoxOkCancel, MsgInsertDisk);
  };
  EXPECT_EQ(ask("insert disk 002"), AnswerOk);
  EXPECT_EQ(ask("insert disk 003"), AnswerOk) << "the next volume";
  EXPECT_EQ(ask("insert disk 003"), AnswerCancel) << "the label check failed";
  EXPECT_TRUE(RecordedBoxes.empty());
}

TEST_F(SilentBoxesTest, AnErrorBoxMarksTheRun) {
  ShowMessageBox(nullptr, "start", "caption", BoxIconError | BoxYesNo);
  EXPECT_FALSE(ErrorBoxShown) << "a text of the header's";
  LoadErrorTexts();
  ReportError(nullptr, MsgCannotClose, "x");
  EXPECT_TRUE(ErrorBoxShown);
}

TEST_F(SilentBoxesTest, TheLogHoldsMessagesFilesAndTheExitCode) {
  const std::string path = TempPath("run.log");
  WriteWholeFile(path, Bytes{'o', 'l', 'd', '\r', '\n'});
  OpenRunLog(path);
  LoadErrorTexts();
  ReportError(nullptr, MsgCannotClose, "C:\\d\\x");
  ShowMessageBox(nullptr, "two\r\nlines", "caption", BoxOk);
  LogLine("written", "C:\\d\\y");
  EXPECT_THROW(EndProgram(1), ProgramEnded);
  const Bytes log = ReadWholeFile(path);
  EXPECT_EQ(std::string(log.begin(), log.end()),
            "old\r\n"
            "message 3: Cannot close C:\\d\\x\r\n"
            "message: two  lines\r\n"
            "written: C:\\d\\y\r\n"
            "exit code: 1\r\n");
  EXPECT_FALSE(RunLogOpen());
}
}  // namespace
