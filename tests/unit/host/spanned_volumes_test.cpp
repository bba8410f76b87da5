// Entries of spanned sets over the host stand-in: gathered across numbered volume files into the
// temporary copy and extracted from it, a missing volume, and the disk prompt of removable disks.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include "archive/archive_location.h"
#include "archive/volume_set.h"
#include "archive/zip_signatures.h"
#include "extract/extract_entry.h"
#include "extract/spanned_volumes.h"
#include "host/host_stand_in.h"
#include "support/core_test.h"
#include "support/zip_builder.h"

namespace {

// A stored entry's local record: header, name, data, and a data descriptor when asked for.
std::string LocalRecord(const std::string& name, const std::string& data, bool descriptor) {
  const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size());
  const std::uint16_t flags = descriptor ? EntryHasDataDescriptor : 0;
  std::string record = LittleEndian(0x04034B50, 4) + LittleEndian(20, 2) + LittleEndian(flags, 2) +
                       LittleEndian(0, 2) + LittleEndian(0, 4) +
                       LittleEndian(descriptor ? 0 : crc, 4) +
                       LittleEndian(descriptor ? 0 : data.size(), 4) +
                       LittleEndian(descriptor ? 0 : data.size(), 4) + LittleEndian(name.size(), 2) +
                       LittleEndian(0, 2) + name + data;
  if (descriptor)
    record += LittleEndian(0x08074B50, 4) + LittleEndian(crc, 4) + LittleEndian(data.size(), 4) +
              LittleEndian(data.size(), 4);
  return record;
}

ArchiveEntry EntryOf(const std::string& data, std::uint64_t offset, bool descriptor) {
  ArchiveEntry entry{};
  entry.Signature = CentralHeaderSignature;
  entry.Flags = descriptor ? EntryHasDataDescriptor : 0;
  entry.Crc32 = crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size());
  entry.CompressedSize = entry.UncompressedSize = data.size();
  entry.LocalHeaderOffset = offset;
  return entry;
}

class SpannedTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    LoadCatalogue(DefaultCatalogue,
                  StringBlockBytes({{5, "Error reading archive ><"},
                                    {9, "Archive corrupted, please try to download this file again."},
                                    {10, "Cannot open ><"},
                                    {11, "Cannot write to ><"},
                                    {23, "Please insert disk volume >< in drive ><"},
                                    {28, "Error..."}}));
    folder_ = TempPath("volumes");
    std::filesystem::create_directories(folder_);
    VolumeBaseName = folder_ + "/setup";
    VolumeExtension = ".zip";
    VolumeFolder = folder_ + "/";
    // The stub stays open as the archive until the first volume is asked for.
    ExePath = folder_ + "/setup.exe";
    WriteWholeFile(ExePath, Bytes(100, 'M'));
    ArchiveHandle = OpenFileForReading(ExePath);
  }
  void TearDown() override {
    if (!SpanCopyPath.empty()) std::filesystem::remove(SpanCopyPath);
    CoreTest::TearDown();
  }

  // Numbered volume files of the bytes, cut at the given lengths (the rest in the last).
  void WriteVolumes(const std::string& bytes, const std::vector<std::size_t>& lengths) {
    std::size_t at = 0;
    for (std::size_t i = 0; i <= lengths.size(); ++i) {
      const std::size_t length = i < lengths.size() ? lengths[i] : bytes.size() - at;
      const std::string part = bytes.substr(at, length);
      WriteWholeFile(VolumeFileName(VolumeNumberText(i + 1)), Bytes(part.begin(), part.end()));
      at += length;
    }
  }

  std::string folder_;
};

TEST(VolumeNumberTextTest, HasAtLeastThreeDigits) {
  EXPECT_EQ(VolumeNumberText(1), "001");
  EXPECT_EQ(VolumeNumberText(10), "010");
  EXPECT_EQ(VolumeNumberText(999), "999");
  EXPECT_EQ(VolumeNumberText(1000), "1000");
}

// Where the second entry's record is cut by the end of the first volume, and whether it has a
// data descriptor; each entry goes through the temporary copy on its own.
struct CutCase {
  const char* What;
  std::size_t CutInto;  // bytes of the second record left on the first volume
  bool Descriptor;
  std::uint16_t LastDisk;  // where the second entry ends
};

class CutEntryTest : public SpannedTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutEntryTest, IsGatheredAcrossVolumes) {
  const CutCase& c = GetParam();
  SpanMode = 2;
  VolumesOnFixedDrive = true;
  const std::string first = "first entry", second(20000, 's');
  const std::string one = LocalRecord("one.txt", first, false);
  const std::string two = LocalRecord("two.bin", second + "end", c.Descriptor);
  WriteVolumes(one + two, {one.size() + c.CutInto});

  const ArchiveEntry entries[] = {EntryOf(first, 0, false),
                                  EntryOf(second + "end", one.size(), c.Descriptor)};
  const std::string texts[] = {first, second + "end"};
  for (int i = 0; i < 2; ++i) {
    const std::string path = TempPath("gathered.out");
    bool refused = false;
    ASSERT_TRUE(ExtractEntry(nullptr, path, entries[i], refused)) << i;
    const Bytes written = ReadWholeFile(path);
    EXPECT_EQ(std::string(written.begin(), written.end()), texts[i]);
    EXPECT_FALSE(std::filesystem::exists(SpanCopyPath)) << "the copy is gone between entries";
  }
  EXPECT_TRUE(RecordedBoxes.empty()) << "volumes on a fixed drive open without a prompt";
  EXPECT_EQ(CurrentVolume, c.LastDisk);
  EXPECT_EQ(CurrentEntry.DiskNumberStart, c.LastDisk) << "the working copy moves on with the copy";
  EXPECT_EQ(ExePath, VolumeFileName(VolumeNumberText(c.LastDisk + 1u)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutEntryTest,
    ::testing::Values(CutCase{"local header cut 10 bytes in", 10, false, 1},
                      CutCase{"data cut, with a data descriptor", 5000, true, 1},
                      CutCase{"cut inside the data descriptor", 30 + 7 + 20003 + 6, true, 1},
                      CutCase{"whole record on the first volume", 30 + 7 + 20003, false, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SpannedTest, AMissingVolumeEndsTheProgramNamingIt) {
  SpanMode = 2;
  VolumesOnFixedDrive = true;
  const std::string data(3000, 'd');
  WriteVolumes(LocalRecord("a.bin", data, false), {1000});
  std::filesystem::remove(VolumeFileName("002"));
  bool refused = false;
  try {
    ExtractEntry(nullptr, TempPath("missing.out"), EntryOf(data, 0, false), refused);
    ADD_FAILURE() << "returned";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.ExitCode, 1);
  }
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].Text, "Cannot open " + VolumeFileName("002"));
  EXPECT_EQ(SpanCopyHandle, InvalidFile);
  EXPECT_FALSE(std::filesystem::exists(SpanCopyPath)) << "the shutdown removes the copy";
}

TEST_F(SpannedTest, AFatalErrorInTheCopyClosesItOnceAndRemovesIt) {
  SpanMode = 2;
  VolumesOnFixedDrive = true;
  const std::string data(3000, 'd');
  WriteVolumes(LocalRecord("a.bin", data, false), {1000});
  ArchiveEntry entry = EntryOf(data, 0, false);
  entry.UncompressedSize = 10;  // the stored data are longer
  const std::string path = TempPath("long.out");
  bool refused = false;
  EXPECT_THROW(ExtractEntry(nullptr, path, entry, refused), ProgramEnded);
  ASSERT_EQ(RecordedBoxes.size(), 1u) << "no box about closing";
  EXPECT_EQ(RecordedBoxes[0].Text, "Cannot write to " + path);
  EXPECT_FALSE(std::filesystem::exists(SpanCopyPath));
}

TEST_F(SpannedTest, AWrongDiskLabelRepeatsThePromptUntilCancel) {
  SpanMode = 1;
  VolumesOnFixedDrive = false;
  DriveLabel = "PKBACK# 002";
  BoxAnswers = {AnswerOk, AnswerOk, AnswerCancel};
  try {
    EnsureVolume(nullptr, 0);
    ADD_FAILURE() << "returned";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.ExitCode, 1);
  }
  ASSERT_EQ(RecordedBoxes.size(), 3u) << "no box after Cancel";
  EXPECT_EQ(RecordedBoxes[0].Text, "Please insert disk volume 001 in drive " + VolumeFolder);
}

TEST_F(SpannedTest, TheRightDiskOpensItsFileWithoutAPrompt) {
  SpanMode = 1;
  VolumesOnFixedDrive = false;
  DriveLabel = "pkback# 003";
  WriteWholeFile(VolumeFileName(""), Bytes(10, 'z'));
  EnsureVolume(nullptr, 2);
  EXPECT_TRUE(RecordedBoxes.empty());
  EXPECT_EQ(ExePath, VolumeFileName(""));
  EXPECT_NE(ArchiveHandle, InvalidFile);
  EXPECT_EQ(CurrentVolume, -1) << "the label is read again at the next request";
}

// An end record that counts the directory's offset from another origin (0, as on a writer's
// last disk) leaves ArchiveBase at the directory's place in the stub; the first entry is still
// read where its volume holds it, in both volume modes.
TEST_F(SpannedTest, TheFirstEntryIsReadWhereItsVolumeHoldsIt) {
  const std::string data = "on the first volume";
  const std::string record = LocalRecord("a.txt", data, false);
  WriteVolumes(record, {});
  WriteWholeFile(VolumeFileName(""), Bytes(record.begin(), record.end()));
  DriveLabel = "PKBACK# 001";
  for (const int mode : {2, 1}) {
    SpanMode = mode;
    VolumesOnFixedDrive = mode == 2;
    CurrentVolume = -1;
    ArchiveBase = 100;
    const std::string path = TempPath("first.out");
    bool refused = false;
    ASSERT_TRUE(ExtractEntry(nullptr, path, EntryOf(data, 0, false), refused)) << mode;
    const Bytes written = ReadWholeFile(path);
    EXPECT_EQ(std::string(written.begin(), written.end()), data) << mode;
  }
  EXPECT_TRUE(RecordedBoxes.empty());
}

}  // namespace
