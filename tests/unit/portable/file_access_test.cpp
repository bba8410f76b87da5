/*
 * Exercises the low-level output, archive-read and handle-closing routines through the globals
 * they share. WriteOutput picks its target by the handle: an invalid one sends bytes to
 * MemoryOutput, a valid one to the file, and UncompressedLeft falls either way. The tests
 * therefore set these globals before the first call.
 */
#include "startup/file_access.h"

#include <gtest/gtest.h>

#include "extract/extract_entry.h"
#include "support/core_test.h"
#include "support/test_files.h"

namespace {
class FileAccessTest : public CoreTest {};

TEST_F(FileAccessTest, WriteOutputToMemoryAdvancesAndCounts) {
  std::uint8_t target[8] = {};
  MemoryOutput = target;
  UncompressedLeft = 8;
  const std::uint8_t first[] = {1, 2, 3};
  const std::uint8_t second[] = {4, 5, 6, 7, 8};
  WriteOutput(InvalidFile, first, 3, "memory");
  EXPECT_EQ(MemoryOutput, target + 3);
  EXPECT_EQ(UncompressedLeft, 5u);
  WriteOutput(InvalidFile, second, 5, "memory");  // exactly up to the bound
  EXPECT_EQ(MemoryOutput, target + 8);
  EXPECT_EQ(UncompressedLeft, 0u);
  // With nothing left of the bound, a write of zero bytes is still accepted and moves nothing.
  WriteOutput(InvalidFile, second, 0, "memory");
  EXPECT_EQ(MemoryOutput, target + 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(target[i], i + 1);
}

TEST_F(FileAccessTest, WriteOutputToAFileWritesEverything) {
  const std::string path = TempPath("output.bin");
  OutputHandle = CreateFileForWriting(path);
  ASSERT_NE(OutputHandle, InvalidFile);
  std::uint8_t unused = 0;
  MemoryOutput = &unused;  // a valid handle wins over the memory target
  UncompressedLeft = 100000;
  Bytes data(70000);
  // The i * 7 part repeats every 256 bytes; i >> 9 shifts it every 512, so a swapped or repeated
  // piece shows up. Byte 0 is 0, byte 512 is 1.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
  // Pieces as the writers make them (at most OutputPieceSize), finished as an entry's file is.
  WriteOutput(OutputHandle, data.data(), OutputPieceSize, path.c_str());
  WriteOutput(OutputHandle, data.data() + OutputPieceSize, 30000, path.c_str());
  WriteOutput(OutputHandle, data.data() + OutputPieceSize + 30000, 70000 - OutputPieceSize - 30000,
              path.c_str());
  // File output uses up the same counter: 100000 - 70000.
  EXPECT_EQ(UncompressedLeft, 30000u);
  EXPECT_EQ(MemoryOutput, &unused);
  ASSERT_TRUE(FinishOutputFile(OutputHandle, path, true));
  OutputHandle = InvalidFile;
  ApplyFinishedFiles();
  EXPECT_EQ(ReadWholeFile(path), data);
}

TEST_F(FileAccessTest, ReadArchiveExactReadsWhole) {
  const std::string path = TempPath("archive.bin");
  WriteWholeFile(path, {10, 11, 12, 13, 14, 15});
  ArchiveHandle = OpenFileForReading(path);
  ASSERT_NE(ArchiveHandle, InvalidFile);
  std::uint8_t got[4] = {};
  ReadArchiveExact(got, 4);
  EXPECT_EQ(got[0], 10);
  EXPECT_EQ(got[3], 13);
  // Continues at offset 4, so got[0] becomes 14 and got[1] 15.
  ReadArchiveExact(got, 2);  // up to the end of the file
  EXPECT_EQ(got[1], 15);
}

TEST_F(FileAccessTest, CloseHandleCheckedLeavesTheHandleInvalid) {
  for (FileHandle none : {FileHandle(0), InvalidFile}) {
    // The call overwrites its argument, so a copy is passed and none keeps the value for the
    // messages.
    FileHandle handle = none;
    EXPECT_TRUE(CloseHandleChecked(handle)) << none;
    EXPECT_EQ(handle, InvalidFile) << none;
  }
  const std::string path = TempPath("close.bin");
  WriteWholeFile(path, {1});
  FileHandle handle = OpenFileForReading(path);
  ASSERT_NE(handle, InvalidFile);
  EXPECT_TRUE(CloseHandleChecked(handle));
  EXPECT_EQ(handle, InvalidFile);
}
}  // namespace
