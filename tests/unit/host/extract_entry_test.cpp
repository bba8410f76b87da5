// One entry written through ExtractEntry over the host stand-in: data, times, damage, passwords
// and a cancel, from hand-built archives and Info-ZIP's encrypted fixture.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "archive/entry_list.h"
#include "archive/zip_signatures.h"
#include "extract/crypt.h"
#include "extract/extract_entry.h"
#include "host/host_stand_in.h"
#include "startup/file_access.h"
#include "support/core_test.h"
#include "support/corpora.h"
#include "support/deflate_writer.h"
#include "support/zip_builder.h"
#include "support/zlib_reference.h"

namespace {

// Runs ExtractEntry on one entry at a time and compares what it returns, shows and leaves on disk.
// Open writes an archive to a temporary file and lists it; Extract then turns the call's result,
// or the ProgramEnded it throws, into an ExtractRun. Both work on global state such as
// ArchiveHandle, Entries and RecordedBoxes, so Open has to come before a test reads Entries.
// Damage goes either into the bytes before Open or into a copy of the entry after it, which
// decides whether the listing meets it or only the extraction.
struct ExtractRun {
  bool Written = false;
  bool Refused = false;
  int ExitCode = -1;  // -1: the program went on
};

class ExtractEntryTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The tests compare box texts literally, so a text changed here has to change in the case
    // tables too. The marker >< is where a path is put in.
    LoadCatalogue(DefaultCatalogue,
                  StringBlockBytes({{3, "Cannot close ><"},
                                    {5, "Error reading archive ><"},
                                    {8, "Unknown compression type"},
                                    {9, "Archive corrupted, please try to download this file again."},
                                    {11, "Cannot write to ><"},
                                    {14, "CRC32 Error in ><"},
                                    {28, "Error..."},
                                    {71, "Not enough memory to extract ><"}}));
  }

  // Opens the bytes as the archive and lists its entries into Entries.
  void Open(const Bytes& bytes) {
    // ExePath has to name the archive: the cases with a bad signature expect this path in their
    // message.
    ExePath = TempPath("entries.exe");
    WriteWholeFile(ExePath, bytes);
    ArchiveHandle = OpenFileForReading(ExePath);
    // A fatal assertion returns from Open alone; the calling test carries on with whatever Entries
    // holds.
    ASSERT_NE(ArchiveHandle, InvalidFile);
    ReadCentralDirectory(nullptr);
  }

  ExtractRun Extract(const ArchiveEntry& entry, const std::string& path) {
    ExtractRun run;
    try {
      // When the call throws, the assignment never happens: Written stays false and ExitCode
      // changes from -1 to the program's code.
      run.Written = ExtractEntry(nullptr, path, entry, run.Refused);
    } catch (const ProgramEnded& ended) {
      run.ExitCode = ended.ExitCode;
    }
    EXPECT_EQ(OutputHandle, InvalidFile) << "the output file is closed however the entry ends";
    return run;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const RecordedBox& box : RecordedBoxes) texts.push_back(box.Text);
    return texts;
  }
};

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Gives npos when the text is missing. The damage case that uses the result as an index therefore
// needs its text to be in the archive.
std::size_t Find(const Bytes& bytes, const std::string& what) {
  return AsText(bytes).find(what);
}

TEST_F(ExtractEntryTest, StoredEntriesAreWrittenWholeWithTheirDosTime) {
  const std::string big(70000, 'x');  // more than one copy chunk
  BuiltZip zip;
  zip.Entries = {{.Name = "empty.txt"}, {.Name = "big.bin", .Data = big + "end"}};
  Open(BuildZip(zip));
  ASSERT_EQ(EntryCount, 2);
  Entries[1].DosTime = 0x6A85;
  Entries[1].DosDate = 0x5822;
  for (int i = 0; i < 2; ++i) {
    // Both rounds use one path, so the second extraction also replaces the empty file that the
    // first one left.
    const std::string path = TempPath("stored.out");
    EXPECT_TRUE(Extract(Entries[i], path).Written);
    EXPECT_EQ(AsText(ReadWholeFile(path)), zip.Entries[i].Data);
  }
  EXPECT_TRUE(RecordedBoxes.empty());
  // Two records, because the empty entry has its time set as well.
  ASSERT_EQ(RecordedTimes.size(), 2u);
  // The date forms the upper 16 bits and the time the lower: 0x5822 and 0x6A85 give 0x58226A85.
  EXPECT_EQ(RecordedTimes[1].DosDateTime, 0x58226A85u);
  EXPECT_EQ(RecordedTimes[1].Created, 0u);
}

TEST_F(ExtractEntryTest, NtfsTimesAreSetWhenTheCreationTimeIsThere) {
  // Builds an NTFS extra field: 4 reserved bytes, tag 1, the size 24 = 3 * 8, then the times in
  // the order modified, accessed, created. Only the creation time differs between the two entries.
  const auto ntfs = [](std::uint64_t created) {
    return ExtraBlock(0x000A, LittleEndian(0, 4) + LittleEndian(1, 2) + LittleEndian(24, 2) +
                                  LittleEndian(111, 8) + LittleEndian(222, 8) +
                                  LittleEndian(created, 8));
  };
  BuiltZip zip;
  zip.Entries = {{.Name = "a", .Data = "a", .Extra = ntfs(333)},
                 {.Name = "b", .Data = "b", .Extra = ntfs(0)}};
  Open(BuildZip(zip));
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(Extract(Entries[i], TempPath("t.out")).Written);
  ASSERT_EQ(RecordedTimes.size(), 2u);
  EXPECT_EQ(RecordedTimes[0].Created, 333u);
  EXPECT_EQ(RecordedTimes[0].Accessed, 222u);
  EXPECT_EQ(RecordedTimes[0].Modified, 111u);
  // The extra field of b does hold 111 as its modified time, but it is dropped along with the
  // missing creation time.
  EXPECT_EQ(RecordedTimes[1].Modified, 0u) << "a creation time of 0: the DOS time is used";
}

// A damaged archive or entry: what the user is told, whether the program goes on, and whether
// a file is left.
struct DamageCase {
  const char* What;
  // Runs on the archive's bytes before they are listed, so it must leave the central directory
  // readable. Null means no damage.
  std::function<void(Bytes&)> DamageFile;
  // Changes a copy of the listed entry, so the file stays whole and only ExtractEntry sees the
  // wrong value. Null means no damage.
  std::function<void(ArchiveEntry&)> DamageEntry;
  const char* Box;  // "><" stands for the output path, "<>" for ExePath
  int ExitCode;
  bool FileLeft;
};

class DamagedEntryTest : public ExtractEntryTest,
                         public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedEntryTest, IsReported) {
  const DamageCase& c = GetParam();
  BuiltZip zip;
  zip.Entries = {{.Name = "data.txt", .Data = "the entry's data"}};
  Bytes bytes = BuildZip(zip);
  if (c.DamageFile) c.DamageFile(bytes);
  Open(bytes);
  // Still one entry after the damage to the bytes; otherwise the case would test the listing and
  // not the extraction.
  ASSERT_EQ(EntryCount, 1);
  ArchiveEntry entry = Entries[0];
  if (c.DamageEntry) c.DamageEntry(entry);
  const std::string path = TempPath("damaged.out");
  const ExtractRun run = Extract(entry, path);
  EXPECT_FALSE(run.Written);
  // Here -1 together with Written false means that the error was reported and the program went on
  // to other work.
  EXPECT_EQ(run.ExitCode, c.ExitCode);
  std::string box = c.Box;
  // Only the first marker of a kind is replaced, which is enough as no box text in the table holds
  // more than one.
  if (box.find("><") != std::string::npos) box.replace(box.find("><"), 2, path);
  if (box.find("<>") != std::string::npos) box.replace(box.find("<>"), 2, ExePath);
  // Comparing the whole list also catches a second box, or none at all.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{box});
  EXPECT_EQ(std::filesystem::exists(path), c.FileLeft);
}

// Stores the value low byte first, as zip headers do. Both at and at + 1 must lie inside bytes.
void PutU16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = value & 0xFF;
  bytes[at + 1] = value >> 8;
}

// FileLeft tells how far the extraction got. A bad signature or offset is found before the output
// is created; a wrong name length shows only at the data, with the file already there. With 16
// stored bytes, a size of 21 passes the CRC but counts as a CRC error, while a size of 5 ends the
// program with the write message. Offset 26 is the name length in the local header at the start of
// the file: 200 puts the data at 230 or later.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedEntryTest,
    ::testing::Values(
        DamageCase{"a data byte changed: the file stays as written",
                   [](Bytes& b) { b[Find(b, "entry's")] ^= 0x20; }, nullptr, "CRC32 Error in ><",
                   -1, true},
        DamageCase{"an unknown method: nothing is read or created", nullptr,
                   [](ArchiveEntry& e) { e.Method = 12; }, "Unknown compression type", -1, false},
        DamageCase{"a bad local header signature", [](Bytes& b) { b[3] = 9; }, nullptr,
                   "Error reading archive <>", 1, false},
        DamageCase{"a bad entry signature", nullptr, [](ArchiveEntry& e) { e.Signature += 1; },
                   "Error reading archive <>", 1, false},
        DamageCase{"stored data shorter than the entry's size, the CRC matching", nullptr,
                   [](ArchiveEntry& e) { e.UncompressedSize += 5; }, "CRC32 Error in ><", -1, true},
        DamageCase{"stored data longer than the entry's size", nullptr,
                   [](ArchiveEntry& e) { e.UncompressedSize = 5; }, "Cannot write to ><", 1, true},
        DamageCase{"a local header beyond the end of the file", nullptr,
                   [](ArchiveEntry& e) { e.LocalHeaderOffset += 1000; },
                   "Archive corrupted, please try to download this file again.", 1, false},
        DamageCase{"a name length that runs past the data", [](Bytes& b) { PutU16(b, 26, 200); },
                   nullptr, "Archive corrupted, please try to download this file again.", 1,
                   true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A deflated entry is written only when its stream decodes whole: a stream cut short is a CRC
// error even where its CRC would match, and a decoder without memory is the entry's own error.
// Either way the file stays and the program goes on.
struct DeflatedCase {
  const char* Shows;
  // Fills plain with the expected output and returns the deflate stream to be stored for it.
  std::function<Bytes(Bytes& plain)> Stream;
  bool RefuseWindow;
  const char* Box;  // "><" stands for the output path; null: written
};

class DeflatedEntryTest : public ExtractEntryTest,
                          public ::testing::WithParamInterface<DeflatedCase> {};

TEST_P(DeflatedEntryTest, IsJudgedByTheDecodersOutcome) {
  const DeflatedCase& c = GetParam();
  Bytes plain;
  // Has to run before plain is used: the size and the CRC below are taken from what it puts there.
  const Bytes stream = c.Stream(plain);
  BuiltZip zip;
  zip.Entries = {{.Name = "data.bin", .Data = std::string(stream.begin(), stream.end())}};
  Open(BuildZip(zip));
  ArchiveEntry entry = Entries[0];
  // The builder was given the stream as ordinary data, so the compressed size already fits.
  // Method, size and CRC are corrected in the copy only, and ExtractEntry goes by these.
  entry.Method = 8;
  entry.UncompressedSize = plain.size();
  entry.Crc32 = ZlibCrc32(plain);
  // Requests of up to 32768 bytes are still granted, so smaller buffers do not fail and the error
  // comes from the decoder's larger block.
  if (c.RefuseWindow) RefuseBlock = [](std::size_t size) { return size > 32768; };
  const std::string path = TempPath("deflated.out");
  const ExtractRun run = Extract(entry, path);
  EXPECT_EQ(run.ExitCode, -1);
  EXPECT_EQ(run.Written, c.Box == nullptr);
  // Holds for the failures too: the output is created before decoding starts and is not removed
  // afterwards.
  EXPECT_TRUE(std::filesystem::exists(path));
  if (c.Box == nullptr) {
    EXPECT_TRUE(RecordedBoxes.empty());
    EXPECT_TRUE(ReadWholeFile(path) == plain);
  } else {
    std::string box = c.Box;
    box.replace(box.find("><"), 2, path);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{box});
  }
}

Bytes DeflatedText(Bytes& plain) {
  plain = MakeCorpus(Corpus::Text, 50000, 8);
  return ZlibRawDeflate(plain, 6, Z_DEFAULT_STRATEGY);
}

// The first and last case use the same stream, so the refused memory alone makes the difference
// between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeflatedEntryTest,
    ::testing::Values(DeflatedCase{"a whole stream", DeflatedText, false, nullptr},
                      DeflatedCase{"cut before its end of block", StreamCutBeforeEndOfBlock, false,
                                   "CRC32 Error in ><"},
                      DeflatedCase{"no memory for the window", DeflatedText, true,
                                   "Not enough memory to extract ><"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ExtractEntryTest, ALocalHeaderAtFourGigabytesOrMoreIsSoughtWhole) {
  // A sparse file: the entry's local record lies 100 bytes behind 4 GiB.
  BuiltZip zip;
  zip.Entries = {{.Name = "far.txt", .Data = "far away"}};
  const Bytes record = BuildZip(zip);
  // 4294967396. Cut to 32 bits it would be 100, where the file holds zeros and no local header.
  const std::uint64_t far = (std::uint64_t{1} << 32) + 100;
  ExePath = TempPath("sparse.bin");
  {
    // The inner block closes the stream, so the record is on disk before the file is opened for
    // reading.
    std::ofstream out(ExePath, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(far));
    // Header, name "far.txt" and data: 30 + 7 + 8 bytes. The central directory is left out, so the
    // entry is filled in by hand below and not listed.
    out.write(reinterpret_cast<const char*>(record.data()), 30 + 7 + 8);
  }
  ArchiveHandle = OpenFileForReading(ExePath);
  ASSERT_NE(ArchiveHandle, InvalidFile);
  ArchiveEntry entry{};
  // Needed even in a hand-made entry, as ExtractEntry ends the program when this signature is
  // wrong.
  entry.Signature = CentralHeaderSignature;
  entry.CompressedSize = entry.UncompressedSize = 8;
  entry.LocalHeaderOffset = far;
  // The CRC sits at offset 14 of the local header, low byte first. The top byte is widened before
  // the shift because shifting an int by 24 could reach its sign bit.
  entry.Crc32 = static_cast<std::uint32_t>(record[14] | record[15] << 8 | record[16] << 16 |
                                           static_cast<std::uint32_t>(record[17]) << 24);
  const std::string path = TempPath("far.out");
  EXPECT_TRUE(Extract(entry, path).Written);
  EXPECT_EQ(AsText(ReadWholeFile(path)), "far away");
  std::filesystem::remove(ExePath);
}

TEST_F(ExtractEntryTest, AFileThatCannotBeCreatedIsReported) {
  BuiltZip zip;
  zip.Entries = {{.Name = "a.txt", .Data = "a"}};
  Open(BuildZip(zip));
  const std::string path = TempPath("missing-folder") + "/a.txt";
  EXPECT_FALSE(Extract(Entries[0], path).Written);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Cannot write to " + path});
}

TEST_F(ExtractEntryTest, ACancelBeforeTheFileIsCreatedLeavesTheOldFile) {
  BuiltZip zip;
  zip.Entries = {{.Name = "a.txt", .Data = "new"}};
  Open(BuildZip(zip));
  const std::string path = TempPath("kept.txt");
  WriteWholeFile(path, Bytes{'o', 'l', 'd'});
  // Raises the cancel from inside the call, when pending messages are handled. The old content
  // surviving shows that the file was not yet truncated by then.
  PendingMessages = [] { CancelRequested = true; };
  const ExtractRun run = Extract(Entries[0], path);
  EXPECT_FALSE(run.Written);
  // A cancel is neither a success nor a refused password, and it shows no box.
  EXPECT_FALSE(run.Refused);
  EXPECT_EQ(AsText(ReadWholeFile(path)), "old");
  EXPECT_TRUE(RecordedBoxes.empty());
}

// Info-ZIP's encrypted fixture: stored.txt (stored) and deflated.txt (deflated), "secret".
struct PasswordCase {
  const char* What;
  std::string Known;
  std::vector<std::string> Answers;  // an empty answer is Cancel
  // Counts the cancelled prompt too.
  int Prompts;
  // Counts wrong answers typed at a prompt; a known password that fails, or a cancel, adds
  // nothing.
  int Signals;
  bool Written;
};

class PasswordTest : public ExtractEntryTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordTest, DecidesTheEntry) {
  const PasswordCase& c = GetParam();
  Open(ReadWholeFile(DataPath("encrypted.zip")));
  ASSERT_GE(EntryCount, 2);
  Password = c.Known;
  PasswordAnswers.assign(c.Answers.begin(), c.Answers.end());
  const std::string path = TempPath("stored.txt");
  const ExtractRun run = Extract(Entries[0], path);
  EXPECT_EQ(run.Written, c.Written);
  EXPECT_EQ(run.Refused, !c.Written);
  EXPECT_EQ(PasswordPrompts, c.Prompts);
  EXPECT_EQ(WrongPasswordSignals, c.Signals);
  EXPECT_EQ(std::filesystem::exists(path), c.Written) << "a refused password creates no file";
  EXPECT_TRUE(RecordedBoxes.empty());
  if (!c.Written) return;
  EXPECT_EQ(AsText(ReadWholeFile(path)), "The stored entry of the fixture.\r\n");
  // The accepted password serves the deflated entry without a prompt.
  const std::string deflated = TempPath("deflated.txt");
  EXPECT_TRUE(Extract(Entries[1], deflated).Written);
  // Unchanged since the first entry, so the password was taken over and not asked for again.
  EXPECT_EQ(PasswordPrompts, c.Prompts);
  EXPECT_EQ(ReadWholeFile(deflated).size(), 9792u);
}

// An empty list of answers acts as Cancel at the first prompt. For the same reason three wrong
// answers show the limit: a fourth prompt would be counted as well, giving 4 and not 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordTest,
    ::testing::Values(PasswordCase{"none known, prompt cancelled", "", {}, 1, 0, false},
                      PasswordCase{"three wrong answers", "", {"a", "b", "c"}, 3, 3, false},
                      PasswordCase{"wrong, then cancelled", "", {"a", ""}, 2, 1, false},
                      PasswordCase{"right at the second prompt", "", {"guess", "secret"}, 2, 1, true},
                      PasswordCase{"known wrong, then right", "old", {"secret"}, 1, 0, true},
                      PasswordCase{"known and right: no prompt", "secret", {}, 0, 0, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
