// The LZMA decoder on 7-Zip's streams with lc, lp and pb at their limits (lc=8, lp=4, pb=4,
// which liblzma's encoder does not write; dictionary 12,288 bytes, not a power of two, below the
// entries' size): on the host and as the stub's i686 compilation runs it under Wine.
#include <gtest/gtest.h>

#include "support/core_test.h"
#include "support/lzma_runs.h"
#include "support/zip_reader.h"

namespace {
class LzmaFixturesTest : public CoreTest {};

TEST_F(LzmaFixturesTest, SevenZipStreamsAtTheLimits) {
  const Bytes zip = ReadWholeFile(DataPath("lzma-limits.zip"));
  const auto entries = ReadZipDirectory(zip);
  ASSERT_EQ(entries.size(), 2u);
  for (const FixtureEntry& e : entries) {
    SCOPED_TRACE(e.Name);
    ASSERT_EQ(e.Method, 14);
    ASSERT_TRUE(e.Flags & 2);
    const Bytes entry(zip.begin() + e.DataOffset, zip.begin() + e.DataOffset + e.CompressedSize);
    ASSERT_EQ(entry[4], 8 + 9 * (4 + 5 * 4));
    const LzmaRun run = DecodeLzmaFromFile(entry, e.UncompressedSize, true);
    EXPECT_EQ(run.Outcome, DecodeOutcome::Done);
    EXPECT_EQ(run.Output.size(), e.UncompressedSize);
    EXPECT_EQ(run.Crc, e.Crc32);
    EXPECT_EQ(run.CompressedLeft, 0);
    // One byte short of the stream: the input runs out.
    const Bytes cut(entry.begin(), entry.end() - 1);
    EXPECT_EQ(DecodeLzmaFromFile(cut, e.UncompressedSize, true).Outcome, DecodeOutcome::Damaged);
  }
}
}  // namespace
