// The zip behind the header block: kept byte for byte, or with its offsets counting from the
// start of the combined file, for zips as Debian's zip writes them.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tools/sfxpack_fixture.h"
#include "zip/zip_layout.h"
#include "zip/zip_offsets.h"

namespace {
struct ZipKind {
  const char* What;
  const char* Command;  // makes in.zip of a.txt and b.bin
};

const ZipKind ZipKinds[] = {
    {"plain", "zip -q -X in.zip a.txt b.bin"},
    {"zip64 forced", "zip -q -X -fz in.zip a.txt b.bin"},
    {"comment holding an end record signature",
     "printf 'comment PK\\005\\006 inside' | zip -q -X -z in.zip a.txt b.bin"},
    {"written to a pipe: data descriptors", "zip -q -X - a.txt b.bin > in.zip"},
    {"read from a pipe: zip64 records, no markers", "zip -q -X - - < b.bin > in.zip"},
};

void PrintTo(const ZipKind& row, std::ostream* out) { *out << row.What; }

class PlacedZip : public SfxpackTest, public ::testing::WithParamInterface<ZipKind> {
 protected:
  std::string RowZip() { return MakeZip(GetParam().Command); }

  ToolRun Create(const std::string& zip, const std::string& offsets) {
    return RunTool({"create", "--stub", MakeStub(), "--zip", zip, "-o", PathOf("out.exe"),
                    "--caption", "c", "--compress-strings", "--offsets", offsets});
  }
};

TEST_P(PlacedZip, AdjustedOffsetsCountFromTheStartOfTheFile) {
  const std::string zip = RowZip();
  const ToolRun run = Create(zip, "adjust");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const Bytes combined = ReadFileBytes(PathOf("out.exe"));
  EXPECT_EQ(ScanZip(combined).Base, 0) << GetParam().What;
  if (!HaveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
  // unzip warns (exit code 1) about bytes in front of a zip whose offsets do not count them.
  const std::string command = "unzip -tqq '" + PathOf("out.exe") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << GetParam().What;
}

TEST_P(PlacedZip, KeptZipIsUnchangedBehindTheHeaderBlock) {
  const std::string zip = RowZip();
  const ToolRun run = Create(zip, "keep");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const Bytes original = ReadFileBytes(zip);
  const Bytes combined = ReadFileBytes(PathOf("out.exe"));
  const ToolRun info = RunTool({"info", PathOf("out.exe")});
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  auto fields = InfoFields(info.Out);
  const std::size_t start = std::stoul(fields["archive-start"]);
  EXPECT_EQ(Bytes(combined.begin() + static_cast<std::ptrdiff_t>(start), combined.end()), original);
  EXPECT_EQ(run.Err, "");
  // Read as a zip behind other bytes, by the extractor's reader and by the scan: a kept zip64
  // locator falls short of its record by them, and the record is found in front of the locator.
  EXPECT_EQ(fields["archive-base"], fields["archive-start"]);
  EXPECT_EQ(ScanZip(combined).Base, static_cast<std::int64_t>(start));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlacedZip, ::testing::ValuesIn(ZipKinds));

// A zip of one stored entry "a" holding "x", as zip writes it; with zip64Offset its central
// header records the local header offset in a zip64 extra field.
Bytes OneEntryZip(bool zip64Offset) {
  Bytes zip = {'P', 'K', 3, 4, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x16, 0xDC, 0x8C,
               1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'a', 'x'};
  const std::size_t central = zip.size();
  const Bytes header = {'P', 'K', 1, 2, 45, 3, 45, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x16, 0xDC, 0x8C,
                        1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0, 0, 0, 0, 'a'};
  zip.insert(zip.end(), header.begin(), header.end());
  if (zip64Offset) {
    Set32(zip, central + 42, 0xFFFFFFFF);
    Set16(zip, central + 30, 12);
    const Bytes extra = {1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    zip.insert(zip.end(), extra.begin(), extra.end());
  }
  const std::size_t size = zip.size() - central;
  const Bytes end = {'P', 'K', 5, 6, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  zip.insert(zip.end(), end.begin(), end.end());
  Set32(zip, zip.size() - 10, static_cast<std::uint32_t>(size));
  Set32(zip, zip.size() - 6, static_cast<std::uint32_t>(central));
  return zip;
}

TEST(ZipLayoutScan, AdjustMovesOffsetsAlsoInZip64ExtraFields) {
  for (const bool zip64Offset : {false, true}) {
    Bytes zip = OneEntryZip(zip64Offset);
    const ZipLayout layout = ScanZip(zip);
    ASSERT_EQ(layout.Entries.size(), 1u);
    EXPECT_EQ(layout.Entries[0].OffsetWidth, zip64Offset ? 8u : 4u);
    AdjustZipOffsets(zip, layout, 100);
    Bytes placed(100 + zip.size(), 0);
    std::copy(zip.begin(), zip.end(), placed.begin() + 100);
    const ZipLayout moved = ScanZip(placed);
    EXPECT_EQ(moved.Base, 0);
    EXPECT_EQ(moved.CentralOffset, 100u + 32u);
    EXPECT_EQ(moved.Entries[0].LocalOffset, 100u);
  }
}

// Every shortened copy of a zip, and one whose local header offset is broken, is refused with
// a message, never misread.
TEST(ZipLayoutScan, RefusesDamagedZips) {
  for (const bool zip64Offset : {false, true}) {
    const Bytes zip = OneEntryZip(zip64Offset);
    for (std::size_t size = 0; size < zip.size(); ++size) {
      EXPECT_THROW(ScanZip(Bytes(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(size))),
                   std::runtime_error)
          << size;
    }
    Bytes broken = zip;
    broken[zip64Offset ? 32 + 47 + 4 : 32 + 42] = 5;  // the local header offset
    EXPECT_THROW(ScanZip(broken), std::runtime_error);
  }
}
}  // namespace
