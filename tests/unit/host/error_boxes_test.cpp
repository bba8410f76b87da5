// The boxes and end paths, seen through the host stand-in: boxes are recorded, and the end of
// the process arrives as ProgramEnded.
#include <gtest/gtest.h>

#include "host/host_stand_in.h"
#include "strings/FWSFXStrings19.h"
#include "support/core_test.h"

namespace {
// Adds nothing to CoreTest: each test loads the texts it needs itself, since the first one depends
// on the default catalogue being absent.
class ErrorBoxesTest : public CoreTest {};

constexpr unsigned ErrorStyle = BoxIconError | BoxTaskModal;

TEST_F(ErrorBoxesTest, MissingDefaultCatalogueEndsWithCodeTwo) {
  // Only the language catalogue is filled, and only with text 1, so asking for text 2 has to fall
  // back on a default that is not there.
  LoadCatalogue(LanguageCatalogue, StringBlockBytes({{1, "langue"}}));
  EXPECT_EQ(MessageText(1), "langue") << "a language text needs no default";
  try {
    MessageText(2);
    // FAIL leaves the test at once, so the checks behind the catch run only after ProgramEnded was
    // thrown.
    FAIL() << "returned";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.ExitCode, 2);
  }
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  // Neither this text nor the caption is in the catalogue loaded above.
  EXPECT_EQ(RecordedBoxes[0].Text, "Missing resource!");
  EXPECT_EQ(RecordedBoxes[0].Caption, "Calloway SFX");
  EXPECT_EQ(RecordedBoxes[0].Style, ErrorStyle);
  EXPECT_EQ(LanguageCatalogue.Bytes, nullptr) << "the shutdown ran";
}

TEST_F(ErrorBoxesTest, FatalErrorShowsTheFilledMessageAndEndsWithCodeOne) {
  LoadErrorTexts();
  try {
    FatalError(5, "C:\\setup.exe");
    FAIL() << "returned";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.ExitCode, 1);
  }
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  // The argument takes the place of the "><" in text 5.
  EXPECT_EQ(RecordedBoxes[0].Text, "Error reading archive C:\\setup.exe");
  EXPECT_EQ(RecordedBoxes[0].Caption, "Error...");
  EXPECT_EQ(RecordedBoxes[0].Style, ErrorStyle);
  EXPECT_EQ(DefaultCatalogue.Bytes, nullptr) << "the shutdown freed the catalogue";
}

TEST_F(ErrorBoxesTest, FatalEndsWithoutABoxWhenThereIsNoText) {
  struct Row {
    unsigned Id;
    const char* Argument;
    const char* Box;  // null: no box
  };
  const Row rows[] = {
      {5, nullptr, "Error reading archive ><"},  // no argument: the placeholder stays
      {77, nullptr, nullptr},                     // an id without text
      {77, "arg", nullptr},
  };
  for (const Row& r : rows) {
    // Loaded anew in each round, because ending the program frees the catalogue.
    LoadErrorTexts();
    RecordedBoxes.clear();
    try {
      FatalError(r.Id, r.Argument);
      FAIL() << "returned";
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.ExitCode, 1);
    }
    if (r.Box == nullptr) {
      // A missing text drops only the box; the exit code is 1 all the same.
      EXPECT_TRUE(RecordedBoxes.empty()) << r.Id;
    } else {
      ASSERT_EQ(RecordedBoxes.size(), 1u);
      EXPECT_EQ(RecordedBoxes[0].Text, r.Box);
    }
  }
}

TEST_F(ErrorBoxesTest, FatalText) {
  for (const std::string text : {"", "no memory"}) {
    LoadErrorTexts();
    RecordedBoxes.clear();
    try {
      FatalText(text);
      FAIL() << "returned";
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.ExitCode, 1);
    }
    EXPECT_EQ(RecordedBoxes.size(), text.empty() ? 0u : 1u) << text;
  }
  // The box is from the last round: each round clears the records first, so "no memory" has to
  // come after the empty text.
  EXPECT_EQ(RecordedBoxes[0].Text, "no memory");
}

TEST_F(ErrorBoxesTest, ReportErrorShowsAndReturns) {
  LoadErrorTexts();
  // Called without a try: a ProgramEnded thrown here would fail the test.
  ReportError(nullptr, 3, "C:\\out\\x.txt");
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].Text, "Cannot close C:\\out\\x.txt");
  EXPECT_EQ(RecordedBoxes[0].Caption, "Error...");
  EXPECT_EQ(RecordedBoxes[0].Style, ErrorStyle);
}

TEST_F(ErrorBoxesTest, EveryBoxIsTaskModal) {
  BoxAnswers.push_back(AnswerNo);
  // The caller leaves out BoxTaskModal, yet the recorded style must contain it; the returned value
  // is the queued answer.
  EXPECT_EQ(ShowMessageBox(nullptr, "text", "caption", BoxYesNo | BoxIconExclamation), AnswerNo);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].Style, BoxYesNo | BoxIconExclamation | BoxTaskModal);
}
}  // namespace
