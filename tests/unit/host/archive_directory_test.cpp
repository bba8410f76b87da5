// The directory reader over hand-built archives: where the end record is found, how offsets are
// shifted, which entries reach the file list with which names, and which damage is fatal.
#include <gtest/gtest.h>

#include "archive/archive_location.h"
#include "archive/entry_list.h"
#include "host/host_stand_in.h"
#include "startup/sfx_header.h"
#include "support/core_test.h"
#include "support/zip_builder.h"

#include <zlib.h>

namespace {

const Bytes StubAndHeader(300, 0xAA);  // stands for the stub image and its header block

class DirectoryTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    LoadCatalogue(DefaultCatalogue,
                  StringBlockBytes({{5, "Error reading archive ><"},
                                    {6, "Invalid filename."},
                                    {9, "Archive corrupted, please try to download this file again."},
                                    {28, "Error..."}}));
  }

  // Puts the bytes into a file opened as the archive, with the zip data starting at zipStart.
  void OpenArchive(const Bytes& bytes, std::uint32_t zipStart) {
    ExePath = TempPath("directory.exe");
    WriteWholeFile(ExePath, bytes);
    ArchiveHandle = OpenFileForReading(ExePath);
    ASSERT_NE(ArchiveHandle, InvalidFile);
    ArchiveStart = zipStart;
  }

  // Reads the directory; returns the exit code when the program ended, else -1.
  int Read(const Bytes& bytes, std::uint32_t zipStart = StubAndHeader.size()) {
    OpenArchive(bytes, zipStart);
    try {
      ReadCentralDirectory(nullptr);
    } catch (const ProgramEnded& ended) {
      return ended.ExitCode;
    }
    return -1;
  }

  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    for (const ListedItem& item : ListedItems) names.push_back(item.Name);
    return names;
  }

  std::string LastBoxText() const { return RecordedBoxes.empty() ? "" : RecordedBoxes.back().Text; }
};

BuiltZip TwoFiles() {
  BuiltZip zip;
  zip.Entries = {{.Name = "a.txt", .Data = "alpha"}, {.Name = "dir/b.txt", .Data = "bravo!"}};
  return zip;
}

const std::string Corrupted = "Archive corrupted, please try to download this file again.";

TEST_F(DirectoryTest, OffsetsFromTheZipOrFromTheFileListAlike) {
  for (bool adjust : {false, true}) {
    SCOPED_TRACE(adjust ? "offsets from the file" : "offsets from the zip");
    BuiltZip zip = TwoFiles();
    zip.AdjustOffsets = adjust;
    ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
    EXPECT_EQ(ArchiveBase, adjust ? 0 : static_cast<std::int64_t>(StubAndHeader.size()));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"a.txt", "dir\\b.txt"}));
    ASSERT_EQ(EntryCount, 2);
    EXPECT_EQ(+Entries[1].UncompressedSize, 6u);
    EXPECT_EQ(+Entries[1].LocalHeaderOffset + ArchiveBase,
              StubAndHeader.size() + 30 + 5 + 5);  // behind the first local header and data
    TearDown();
    SetUp();
  }
}

TEST_F(DirectoryTest, EndRecordSearch) {
  struct Case {
    const char* What;
    std::string Comment;
    std::string Trailing;
    bool Listed;
  };
  // A copy of an end record inside the comment that would also end at the end of the file.
  const std::string fake = LittleEndian(0x06054B50, 4) + std::string(16, '\0') + LittleEndian(0, 2);
  const Case cases[] = {
      {"longest comment", std::string(65535, 'c'), "", true},
      {"signature inside the comment", "note " + fake, "", true},
      {"bytes after the archive", "", "junk", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    BuiltZip zip = TwoFiles();
    zip.Comment = c.Comment;
    const int code = Read(BuildZip(zip, StubAndHeader, c.Trailing));
    if (c.Listed) {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(ListedItems.size(), 2u);
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_EQ(LastBoxText(), Corrupted);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(DirectoryTest, TooLittleBehindTheHeaderIsRefusedWithoutSearching) {
  Bytes bytes = StubAndHeader;
  bytes.resize(bytes.size() + 22, 0);
  EXPECT_EQ(Read(bytes), 1);
  EXPECT_EQ(LastBoxText(), Corrupted);
}

// The locator counts like the other offsets: from the start of the file (found where it points)
// or from the start of the zip (found directly in front of the locator). Also without a marker in
// the end record (as Info-ZIP writes when it reads from a pipe): the directory lies in front of
// the zip64 end record, not of the end record.
TEST_F(DirectoryTest, Zip64EndRecordGivesTheCountAndShiftsTheBase) {
  for (bool adjust : {false, true}) {
    for (bool marker : {true, false}) {
      SCOPED_TRACE(std::string(adjust ? "offsets from the file" : "offsets from the zip") +
                   (marker ? ", with marker" : ", without marker"));
      BuiltZip zip = TwoFiles();
      zip.Zip64 = true;
      zip.Zip64Marker = marker;
      zip.AdjustOffsets = adjust;
      ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
      EXPECT_EQ(ListedNames(), (std::vector<std::string>{"a.txt", "dir\\b.txt"}));
      EXPECT_EQ(ArchiveBase, adjust ? 0 : static_cast<std::int64_t>(StubAndHeader.size()));
      TearDown();
      SetUp();
    }
  }
}

// A locator that leads nowhere, with the record in front of it no zip64 end record that ends at
// the locator: fatal when the end record has a marker.
TEST_F(DirectoryTest, LocatorPointingAtNoZip64RecordIsFatal) {
  struct Case {
    const char* What;
    std::size_t Field;  // counted from the zip64 end record, which lies 56 + 20 + 22 bytes before the end
    std::uint8_t Change;
  } cases[] = {
      {"no signature in front of the locator", 0, 0x01},
      {"a longer record in front of the locator", 4, 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    BuiltZip zip = TwoFiles();
    zip.Zip64 = true;
    Bytes bytes = BuildZip(zip, StubAndHeader);
    const std::size_t zip64Record = bytes.size() - 22 - 20 - 56;
    bytes[zip64Record + 56 + 8] ^= 0x01;  // the locator's offset
    bytes[zip64Record + c.Field] ^= c.Change;
    EXPECT_EQ(Read(bytes), 1);
    EXPECT_EQ(LastBoxText(), "Error reading archive " + ExePath);
    TearDown();
    SetUp();
  }
}

// Zip64 sizes near 2^63 and 2^64 (signed overflow under UBSan before): an absurd record size only
// shifts the base, an absurd directory size is damage.
TEST_F(DirectoryTest, Zip64SizesAtTheEndsOfTheirRange) {
  struct Case {
    const char* What;
    std::size_t Field;  // counted from the zip64 end record
    std::uint64_t Value;
    bool Listed;
  } cases[] = {
      {"record size 2^63", 4, 0x8000000000000000u, true},
      {"record size 2^64 - 1", 4, ~std::uint64_t{0}, true},
      {"directory size 2^63", 40, 0x8000000000000000u, false},
      {"directory size 2^64 - 1", 40, ~std::uint64_t{0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    BuiltZip zip = TwoFiles();
    zip.Zip64 = true;
    zip.AdjustOffsets = true;  // found where the locator points, whatever its size says
    Bytes bytes = BuildZip(zip, StubAndHeader);
    const std::size_t endRecord = bytes.size() - 22, zip64Record = endRecord - 20 - 56;
    for (int i = 0; i < 8; ++i) bytes[zip64Record + c.Field + i] = static_cast<std::uint8_t>(c.Value >> 8 * i);
    for (int i = 0; i < 4; ++i) bytes[endRecord + 12 + i] = 0xFF;  // directory size from zip64
    EXPECT_EQ(Read(bytes), c.Listed ? -1 : 1);
    EXPECT_EQ(ListedItems.size(), c.Listed ? 2u : 0u);
    if (!c.Listed) {
      EXPECT_EQ(LastBoxText(), Corrupted);
    }
    TearDown();
    SetUp();
  }
}

// Locator bytes that end the directory (here a last extra block) but lead to no zip64 end record
// are not a locator when the end record needs nothing from one.
TEST_F(DirectoryTest, StrayLocatorIsIgnoredWithoutMarker) {
  BuiltZip zip = TwoFiles();
  zip.Entries.back().Extra = ExtraBlock(0xCAFE, LittleEndian(0x07064B50, 4) + LittleEndian(0, 4) +
                                                    LittleEndian(0, 8) + LittleEndian(1, 4));
  EXPECT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
  EXPECT_EQ(ListedItems.size(), 2u);
}

TEST_F(DirectoryTest, NameLengthLimits) {
  for (std::size_t length : {500u, 501u}) {
    SCOPED_TRACE(length);
    BuiltZip zip;
    zip.Entries = {{.Name = std::string(length, 'n'), .Data = "x"}};
    const int code = Read(BuildZip(zip, StubAndHeader));
    EXPECT_EQ(code, length == 500 ? -1 : 1);
    EXPECT_EQ(ListedItems.size(), length == 500 ? 1u : 0u);
    TearDown();
    SetUp();
  }
}

TEST_F(DirectoryTest, LongExtraFieldIsSkippedPastItsReadPart) {
  BuiltZip zip = TwoFiles();
  zip.Entries[0].Extra = ExtraBlock(0x5555, std::string(2996, 'e'));  // 3,000 bytes
  ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"a.txt", "dir\\b.txt"}));
  EXPECT_EQ(ScratchSize, 3072);  // 2,048 read: the next multiple of 1,024 above it
}

TEST_F(DirectoryTest, UnicodePathIsUsedOnlyWhenItsNameCrcMatches) {
  const std::string raw = "caf_.txt";
  const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  for (bool matching : {true, false}) {
    SCOPED_TRACE(matching);
    BuiltZip zip;
    zip.Entries = {{.Name = raw,
                    .Data = "x",
                    .Extra = ExtraBlock(0x7075, std::string(1, '\x01') +
                                                    LittleEndian(matching ? crc : crc ^ 1, 4) +
                                                    "caf\xC3\xA9.txt")}};
    ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{matching ? "caf\xC3\xA9.txt" : raw}));
    TearDown();
    SetUp();
  }
}

// The stand-in is a Western system in the UTF-8 code page: legacy ANSI 1252, OEM 437.
TEST_F(DirectoryTest, NameSourceByFlagAndHost) {
  const struct {
    std::uint16_t MadeBy, Flags;
    std::string Raw, Shown;
    const char* Shows;
  } cases[] = {
      {0x0014, 0, "\x81\x9B.txt", "\xC3\xBC\xC2\xA2.txt", "MS-DOS: the OEM code page"},
      {0x0B32, 0, "\x81.txt", "\xC3\xBC.txt", "host 11 of version 5.0: OEM"},
      {0x0B14, 0, "\xFC.txt", "\xC3\xBC.txt", "host 11 of version 2.0: the legacy ANSI code page"},
      {0x031E, 0, "M\xC3\xBCller.txt", "M\xC3\xBCller.txt", "Unix, UTF-8 bytes without the flag"},
      {0x131E, 0, "\xE6\x97\xA5.txt", "\xE6\x97\xA5.txt", "macOS likewise"},
      {0x031E, 0, "M\xFCller.txt", "M\xC3\xBCller.txt", "Unix bytes that are not UTF-8: ANSI"},
      {0x0A14, 0, "M\xC3\xBCller.txt", "M\xC3\x83\xC2\xBCller.txt", "NTFS host: ANSI whatever the bytes"},
      {0x031E, EntryUtf8Name, "M\xC3\xBCller.txt", "M\xC3\xBCller.txt", "the UTF-8 flag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shows);
    BuiltZip zip;
    zip.Entries = {{.Name = c.Raw, .Data = "x", .Flags = c.Flags, .VersionMadeBy = c.MadeBy}};
    ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{c.Shown}));
    EXPECT_TRUE(RecordedBoxes.empty());
    TearDown();
    SetUp();
  }
}

TEST_F(DirectoryTest, NameThatIsNotUtf8IsRefused) {
  for (bool unicodePath : {false, true}) {
    SCOPED_TRACE(unicodePath);
    const std::string raw = "x.txt";
    const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    BuiltZip zip;
    zip.Entries = {unicodePath ? BuiltEntry{.Name = raw, .Data = "x",
                                            .Extra = ExtraBlock(0x7075, "\x01" + LittleEndian(crc, 4) + "\xFF.txt")}
                               : BuiltEntry{.Name = "\xFF.txt", .Data = "x", .Flags = EntryUtf8Name}};
    ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
    EXPECT_TRUE(ListedNames().empty());
    EXPECT_EQ(LastBoxText(), "Invalid filename. \"\xEF\xBF\xBD.txt\"");
    TearDown();
    SetUp();
  }
}

TEST_F(DirectoryTest, FolderEntriesOnlyWithTheFolderOption) {
  for (std::uint16_t options : {std::uint16_t{0}, OptionFolders}) {
    SCOPED_TRACE(options);
    BuiltZip zip;
    zip.Entries = {{.Name = "sub/"}, {.Name = "sub/deeper/"}, {.Name = "sub/file", .Data = "f"}};
    Header.Options = options;
    ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
    const std::vector<std::string> expected =
        options ? std::vector<std::string>{"sub\\", "sub\\deeper\\", "sub\\file"}
                : std::vector<std::string>{"sub\\file"};
    EXPECT_EQ(ListedNames(), expected);
    TearDown();
    SetUp();
  }
}

TEST_F(DirectoryTest, InvalidNameAsksAndOkSkipsWhileCancelStops) {
  for (int answer : {AnswerOk, AnswerCancel}) {
    SCOPED_TRACE(answer);
    BuiltZip zip;
    zip.Entries = {{.Name = "first", .Data = "1"}, {.Name = "what?", .Data = "2"},
                   {.Name = "last", .Data = "3"}};
    BoxAnswers.push_back(answer);
    ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "Invalid filename. \"what?\"");
    EXPECT_EQ(RecordedBoxes[0].Caption, "Error...");
    EXPECT_EQ(RecordedBoxes[0].Style, BoxOkCancel | BoxIconError | BoxTaskModal);
    const std::vector<std::string> expected =
        answer == AnswerOk ? std::vector<std::string>{"first", "last"}
                           : std::vector<std::string>{"first"};
    EXPECT_EQ(ListedNames(), expected);
    TearDown();
    SetUp();
  }
}

TEST_F(DirectoryTest, Zip64ExtraFieldReplacesMarkedValues) {
  struct Case {
    const char* What;
    std::uint16_t VersionNeeded;
    bool Marked;
    std::string Extra;
    bool Fatal;
  };
  const std::string big = ExtraBlock(
      0x0001, LittleEndian(0x123456789ull, 8) + LittleEndian(0x23456789Aull, 8) +
                  LittleEndian(7, 8) + LittleEndian(0x10002, 4));
  const Case cases[] = {
      {"values taken", 45, true, big, false},
      {"block missing", 45, true, "", true},
      {"block too short", 45, true, ExtraBlock(0x0001, LittleEndian(1, 8)), true},
      {"no marker, no block", 45, false, "", false},
      {"marked but below version 45", 20, true, "", false},
      {"below version 45 with a block", 20, true, big, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    BuiltZip zip;
    zip.Entries = {{.Name = "big", .Data = "", .Extra = c.Extra, .VersionNeeded = c.VersionNeeded,
                    .MarkSizes = c.Marked, .MarkOffset = c.Marked, .MarkDisk = c.Marked}};
    const int code = Read(BuildZip(zip, StubAndHeader));
    EXPECT_EQ(code, c.Fatal ? 1 : -1);
    if (c.Fatal) {
      EXPECT_EQ(LastBoxText(), "Error reading archive " + ExePath);
    }
    if (!c.Fatal && c.Extra == big) {
      ASSERT_EQ(EntryCount, 1);
      EXPECT_EQ(+Entries[0].UncompressedSize, 0x123456789ull);
      EXPECT_EQ(+Entries[0].CompressedSize, 0x23456789Aull);
      EXPECT_EQ(+Entries[0].LocalHeaderOffset, 7u);
      EXPECT_EQ(+Entries[0].DiskNumberStart, 2);
    }
    TearDown();
    SetUp();
  }
}

// Entries grows to 64 records, then twice as large each time; every record stays as appended.
TEST_F(DirectoryTest, EntriesGrowGeometricallyAndKeepTheirRecords) {
  const std::pair<std::int32_t, std::int32_t> rooms[] = {
      {0, 64}, {1, 0}, {63, 0}, {64, 128}, {65, 0}, {128, 256}, {192, 0}, {65536, 131072}};
  for (const auto& [count, room] : rooms) EXPECT_EQ(GrownEntryRoom(count), room) << count;
  for (std::int32_t i = 0; i < 1000; ++i) {
    ArchiveEntry record{};
    record.LocalHeaderOffset = static_cast<std::uint64_t>(i);
    ASSERT_EQ(AppendEntry(record), i);
  }
  for (std::int32_t i = 0; i < 1000; ++i) ASSERT_EQ(+Entries[i].LocalHeaderOffset, std::uint64_t(i));
}

TEST_F(DirectoryTest, NtfsTimesNeedAWholeBlock) {
  const std::string times =
      LittleEndian(0x01, 2) + LittleEndian(24, 2) + LittleEndian(111, 8) + LittleEndian(222, 8) +
      LittleEndian(333, 8);
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole);
    BuiltZip zip;
    const std::string data = std::string(4, '\0') + (whole ? times : times.substr(0, 27));
    zip.Entries = {{.Name = "t", .Data = "t", .Extra = ExtraBlock(0x000A, data)}};
    ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
    ASSERT_EQ(EntryCount, 1);
    EXPECT_EQ(+Entries[0].NtfsModified, whole ? 111u : 0u);
    EXPECT_EQ(+Entries[0].NtfsAccessed, whole ? 222u : 0u);
    EXPECT_EQ(+Entries[0].NtfsCreated, whole ? 333u : 0u);
    TearDown();
    SetUp();
  }
}

// A disk number of all ones with zip64 records is a marker: the zip64 end record's number (0
// here) decides, and a single archive stays one. A file that carries only the directory (SpanMode
// 2 from the header reader) belongs to a set whatever its end record says.
TEST_F(DirectoryTest, LastVolumeOfASetPreparesTheVolumeNames) {
  const struct {
    std::uint16_t ThisDisk;
    bool Zip64;
    std::int32_t SpanMode;
    int Prepared;
  } cases[] = {{2, false, 0, 1}, {0, false, 0, 0}, {0xFFFF, true, 0, 0}, {0, false, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ThisDisk);
    SpanMode = c.SpanMode;
    BuiltZip zip = TwoFiles();
    zip.ThisDisk = c.ThisDisk;
    zip.Zip64 = c.Zip64;
    ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
    EXPECT_EQ(VolumeSetPrepared, c.Prepared);
    TearDown();
    SetUp();
  }
}

TEST_F(DirectoryTest, ArchiveWithoutEntriesListsNothingQuietly) {
  BuiltZip zip;
  zip.Comment = "nothing here";  // a bare 22-byte end record is too short to be searched
  ASSERT_EQ(Read(BuildZip(zip, StubAndHeader)), -1);
  EXPECT_TRUE(ListedItems.empty());
  EXPECT_TRUE(RecordedBoxes.empty());
}

TEST(ExtraBlockSearch, BoundsOfTheArea) {
  struct Case {
    const char* What;
    std::string Area;
    bool Found;
    std::int32_t Remaining;
  };
  const Case cases[] = {
      {"second block", ExtraBlock(0x1111, "ab") + ExtraBlock(0x0001, "12345678"), true, 8},
      {"size past the area", LittleEndian(0x0001, 2) + LittleEndian(50, 2) + "abc", false, -1},
      {"tag absent", ExtraBlock(0x1111, "abcdef"), false, 0},
      {"six bytes or fewer", ExtraBlock(0x0001, "ab"), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::uint8_t* cursor = reinterpret_cast<const std::uint8_t*>(c.Area.data());
    std::int32_t remaining = static_cast<std::int32_t>(c.Area.size());
    EXPECT_EQ(FindExtraBlock(cursor, remaining, 0x0001), c.Found);
    EXPECT_EQ(remaining, c.Remaining);
  }
}

TEST(ScratchBuffer, GrowsToTheNextMultipleOf1024Above) {
  struct Case {
    std::int32_t Asked;
    std::int32_t Size;
  };
  for (const Case& c : {Case{1, 1024}, Case{1023, 1024}, Case{1024, 2048}, Case{0, 0}}) {
    SCOPED_TRACE(c.Asked);
    ReleaseEntryList();
    EXPECT_EQ(GrowScratch(c.Asked) == nullptr, c.Size == 0);
    EXPECT_EQ(ScratchSize, c.Size);
  }
  ReleaseEntryList();
}

}  // namespace
