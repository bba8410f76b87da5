// The file access routines' fatal ends, seen through the host stand-in.
#include <gtest/gtest.h>

#include "host/host_stand_in.h"
#include "startup/file_access.h"
#include "support/core_test.h"
#include "support/test_files.h"

namespace {
// Drives WriteOutput and ReadArchiveExact into failures they cannot return from, then checks the
// single message box and the exit code 1. ProgramEnded stands in for the process exit, so
// FatalBoxOf can catch it and a test can still look at what the shutdown did to the open handles.
// The routines take their target, bound and archive from globals such as MemoryOutput,
// UncompressedLeft and ArchiveHandle, so each test sets the ones it needs before the call.
class FileAccessFatalTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    LoadErrorTexts();
  }

  // Runs the call, which must end the program with code 1, and returns the one box's text.
  template <typename Call>
  static std::string FatalBoxOf(Call call) {
    try {
      call();
      ADD_FAILURE() << "returned";
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.ExitCode, 1);
    }
    EXPECT_EQ(RecordedBoxes.size(), 1u);
    // The size check above does not stop the test, so an empty list has to be caught here before
    // indexing.
    return RecordedBoxes.empty() ? "" : RecordedBoxes[0].Text;
  }
};

TEST_F(FileAccessFatalTest, WriteBeyondTheBoundEndsWithTheName) {
  std::uint8_t target[4] = {9, 9, 9, 9};
  MemoryOutput = target;
  UncompressedLeft = 3;
  const std::uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(FatalBoxOf([&] { WriteOutput(InvalidFile, data, 4, "C:\\out\\big.bin"); }),
            "Cannot write to C:\\out\\big.bin");
  // Three of the four bytes would have fitted; the untouched first byte shows that the bound is
  // checked before any copying.
  EXPECT_EQ(target[0], 9) << "nothing written";
}

TEST_F(FileAccessFatalTest, WriteThatTheFileRefusesEndsWithTheName) {
  // No file and no memory target: the write fails.
  UncompressedLeft = 10;
  const std::uint8_t data[4] = {};
  EXPECT_EQ(FatalBoxOf([&] { WriteOutput(InvalidFile, data, 4, "out.bin"); }), "Cannot write to out.bin");

  // A file open for reading only.
  RecordedBoxes.clear();
  LoadErrorTexts();
  const std::string path = TempPath("readonly.bin");
  WriteWholeFile(path, {1});
  OutputHandle = OpenFileForReading(path);
  EXPECT_EQ(FatalBoxOf([&] { WriteOutput(OutputHandle, data, 4, path.c_str()); }), "Cannot write to " + path);
  EXPECT_EQ(OutputHandle, InvalidFile) << "the shutdown closed the output file";
}

TEST_F(FileAccessFatalTest, ShortReadEndsWithMessageNine) {
  const std::string path = TempPath("short.bin");
  WriteWholeFile(path, {1, 2, 3});
  ArchiveHandle = OpenFileForReading(path);
  std::uint8_t got[4];
  EXPECT_EQ(FatalBoxOf([&] { ReadArchiveExact(got, 4); }),
            "Archive corrupted, please try to download this file again.");
  EXPECT_EQ(ArchiveHandle, InvalidFile) << "the shutdown closed the archive";
}

TEST_F(FileAccessFatalTest, ReadFromNoFileEndsWithMessageNine) {
  std::uint8_t got[1];
  EXPECT_EQ(FatalBoxOf([&] { ReadArchiveExact(got, 1); }),
            "Archive corrupted, please try to download this file again.");
}
}  // namespace
