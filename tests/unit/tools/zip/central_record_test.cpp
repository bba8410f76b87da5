// The central directory sfxpack writes carries zip64 fields exactly where a value needs them:
// a zip64 block with only the values that do not fit, and the zip64 end records only when the
// count, size or offset calls for them.
#include <gtest/gtest.h>

#include "zip/central_record.h"

namespace {
TEST(CentralRecord, Zip64BlockHoldsOnlyWhatDoesNotFit) {
  const struct {
    std::uint64_t Uncompressed, Compressed, Offset;
    std::uint16_t BlockSize;  // 0: no zip64 block
  } rows[] = {
      {0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE, 0},
      {0xFFFFFFFF, 100, 0, 8},  // the all-ones value itself is the marker, so it moves too
      {5ULL << 32, 1ULL << 31, 7, 8},
      {5ULL << 32, 5ULL << 32, 7, 16},
      {1, 1, 1ULL << 32, 8},
      {5ULL << 32, 5ULL << 32, 5ULL << 32, 24},
  };
  for (const auto& row : rows) {
    CentralRecord record;
    record.Header.VersionNeeded = ZipVersion20;
    record.Name = "n";
    record.UncompressedSize = row.Uncompressed;
    record.CompressedSize = row.Compressed;
    record.LocalHeaderOffset = row.Offset;
    Bytes directory;
    AppendCentralHeader(directory, record);
    const std::uint16_t extra = Get16(directory, 30);
    EXPECT_EQ(extra, row.BlockSize == 0 ? 0 : row.BlockSize + 4) << row.Uncompressed;
    EXPECT_EQ(Get16(directory, 6), row.BlockSize == 0 ? ZipVersion20 : ZipVersion45);
    if (row.BlockSize == 0) continue;
    EXPECT_EQ(Get16(directory, 47), Zip64ExtraTag);
    std::size_t at = 51;
    for (const auto& [value, field] : {std::pair{row.Uncompressed, 24}, {row.Compressed, 20}, {row.Offset, 42}}) {
      if (value < 0xFFFFFFFF) {
        EXPECT_EQ(Get32(directory, static_cast<std::size_t>(field)), value);
        continue;
      }
      EXPECT_EQ(Get32(directory, static_cast<std::size_t>(field)), 0xFFFFFFFFu);
      EXPECT_EQ(Get64(directory, at), value);
      at += 8;
    }
  }
}

TEST(CentralRecord, Zip64EndRecordsOnlyWhenNeeded) {
  const struct {
    DirectoryPlace Place;
    bool Zip64;
  } rows[] = {
      {{0, 0xFFFFFFFE - 100, 100, 0xFFFE}, false},
      {{0, 100, 100, 0xFFFF}, true},
      {{0, 0xFFFFFFFF, 100, 1}, true},
      {{0, 100, 0xFFFFFFFF, 1}, true},
      {{3, 100, 100, 1}, false},
  };
  for (const auto& row : rows) {
    const Bytes end = EncodeDirectoryEnd(row.Place);
    ASSERT_EQ(end.size(), row.Zip64 ? 56u + 20u + 22u : 22u);
    const std::size_t record = end.size() - 22;
    EXPECT_EQ(Get32(end, record), 0x06054B50u);
    EXPECT_EQ(Get16(end, record + 4), row.Place.Disk);
    if (!row.Zip64) continue;
    EXPECT_EQ(Get64(end, 56 + 8), row.Place.Offset + row.Place.Size);  // where the zip64 record lies
    EXPECT_EQ(Get64(end, 32), row.Place.Count);
    EXPECT_EQ(Get64(end, 48), row.Place.Offset);
  }
}
}  // namespace
