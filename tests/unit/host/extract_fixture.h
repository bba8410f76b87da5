// The fixture of the tests that write one entry through ExtractEntry over the host stand-in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/entry_list.h"
#include "extract/extract_entry.h"
#include "host/host_stand_in.h"
#include "support/core_test.h"
#include "support/test_files.h"

// Gives tests of ExtractEntry their message texts, an archive on disk and a record of how the call
// ended. SetUp loads the texts, Open writes the bytes and lists the entries, and Extract runs one
// of them and catches the end of the program. Open sets the global ExePath, ArchiveHandle and
// Entries, so it goes before Extract.
struct ExtractRun {
  bool Written = false;
  bool Refused = false;
  int ExitCode = -1;  // -1: the program went on
};

class ExtractEntryTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    LoadCatalogue(DefaultCatalogue,
                  StringBlockBytes({{3, "Cannot close ><"},
                                    {5, "Error reading archive ><"},
                                    {8, "Unknown compression type"},
                                    {9, "Archive corrupted, please try to download this file again."},
                                    {11, "Cannot write to ><"},
                                    {14, "CRC32 Error in ><"},
                                    {28, "Error..."},
                                    {71, "Not enough memory to extract ><"},
                                    {72, "The data of >< is damaged, or the password is wrong"}}));
  }

  // Opens the bytes as the archive and lists its entries into Entries.
  void Open(const Bytes& bytes) {
    ExePath = TempPath("entries.exe");
    WriteWholeFile(ExePath, bytes);
    ArchiveHandle = OpenFileForReading(ExePath);
    // Leaves only Open when it fails; the calling test carries on.
    ASSERT_NE(ArchiveHandle, InvalidFile);
    ReadCentralDirectory(nullptr);
  }

  ExtractRun Extract(const ArchiveEntry& entry, const std::string& path) {
    ExtractRun run;
    try {
      // A throw skips the assignment, so Written stays false and ExitCode is no longer -1.
      run.Written = ExtractEntry(nullptr, path, entry, run.Refused);
    } catch (const ProgramEnded& ended) {
      run.ExitCode = ended.ExitCode;
    }
    EXPECT_EQ(OutputHandle, InvalidFile) << "the output file is closed however the entry ends";
    return run;
  }

  // The texts in recorded order, for comparing the whole list at once.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const RecordedBox& box : RecordedBoxes) texts.push_back(box.Text);
    return texts;
  }
};
