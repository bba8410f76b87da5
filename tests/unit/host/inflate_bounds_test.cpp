// The decoder against its output bound and against damaged input. A write beyond the bound ends
// the program, which the host stand-in raises as ProgramEnded.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>

#include "extract/crc32.h"
#include "host/host_stand_in.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/file_access.h"
#include "support/core_test.h"
#include "support/corpora.h"
#include "support/deflate_writer.h"
#include "support/inflate_runs.h"
#include "support/zlib_reference.h"

namespace {
class InflateBoundsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    LoadErrorTexts();
    OutputName = "entry.bin";
  }

  // Expects the run to have ended through the bound's fatal error, or quietly.
  static void ExpectQuietOrBoundEnd(bool ended) {
    if (!ended) {
      EXPECT_TRUE(RecordedBoxes.empty());
      return;
    }
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "Cannot write to entry.bin");
  }
};

// With the bound below the output, the bytes that arrive before the fatal end are the whole
// 32,768-byte pieces the bound allows: the window is written in pieces of exactly 32,768 bytes,
// the last one shorter.
TEST_F(InflateBoundsTest, OutputGoesOutInWholeWindows) {
  struct Row {
    std::size_t Output;
    std::size_t Bound;
    std::size_t Written;  // before the end
    bool Ends;
  };
  const Row rows[] = {
      {32768, 32768, 32768, false}, {32768, 32767, 0, true},      {32769, 32769, 32769, false},
      {32769, 32768, 32768, true},  {65536, 65535, 32768, true},  {100000, 99999, 98304, true},
      {1, 0, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("output " + std::to_string(r.Output) + ", bound " + std::to_string(r.Bound));
    const Bytes data = MakeCorpus(Corpus::Text, r.Output, 21);
    const Bytes stream = ZlibRawDeflate(data, 6, Z_DEFAULT_STRATEGY);
    std::unique_ptr<std::uint8_t[]> target(new std::uint8_t[r.Bound]);
    MemoryOutput = target.get();
    UncompressedLeft = r.Bound;
    CompressedLeft = static_cast<std::int64_t>(stream.size());
    RunningCrc = 0xFFFFFFFF;
    RecordedBoxes.clear();
    LoadErrorTexts();
    bool ended = false;
    try {
      Inflate(stream.data(), static_cast<std::int32_t>(stream.size()));
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.ExitCode, 1);
      ended = true;
    }
    EXPECT_EQ(ended, r.Ends);
    ExpectQuietOrBoundEnd(ended);
    EXPECT_EQ(static_cast<std::size_t>(MemoryOutput - target.get()), r.Written);
    EXPECT_TRUE(std::equal(target.get(), target.get() + r.Written, data.begin()));
  }
}

// No output target at all: any call of WriteOutput, even of nothing, would end the program.
TEST_F(InflateBoundsTest, EmptyStoredLastBlockWritesNothing) {
  BitWriter empty;
  PutStoredBlock(empty, true, {});
  CompressedLeft = static_cast<std::int64_t>(empty.Data().size());
  Inflate(empty.Data().data(), static_cast<std::int32_t>(empty.Data().size()));
  EXPECT_TRUE(RecordedBoxes.empty());

  BitWriter one;
  PutStoredBlock(one, true, {'x'});
  CompressedLeft = static_cast<std::int64_t>(one.Data().size());
  UncompressedLeft = 1;
  EXPECT_THROW(Inflate(one.Data().data(), static_cast<std::int32_t>(one.Data().size())), ProgramEnded)
      << "the same setting does see a write";
}

// Without memory for the window, or for a dynamic block's tables, the stream is OutOfMemory and
// nothing is written.
TEST_F(InflateBoundsTest, BlocksThatCannotBeAllocatedAreOutOfMemory) {
  const Bytes data = MakeCorpus(Corpus::Text, 5000, 4);
  const Bytes stream = ZlibRawDeflate(data, 6, Z_DEFAULT_STRATEGY);
  for (const bool window : {true, false}) {
    SCOPED_TRACE(window ? "the window refused" : "the tables refused");
    RefuseBlock = [window](std::size_t size) { return window ? size >= 2 * WindowSize : size < WindowSize; };
    const InflateRun run = InflateFromMemory(stream, data.size());
    EXPECT_EQ(run.Outcome, DecodeOutcome::OutOfMemory);
    EXPECT_TRUE(run.Output.empty());
  }
  RefuseBlock = nullptr;
  EXPECT_EQ(InflateFromMemory(stream, data.size()).Outcome, DecodeOutcome::Done);
}

// Damaged streams: cut short or with bytes changed, a table of seeds. Whatever they decode to,
// the decoder reads nothing beyond the memory block (an exactly sized heap copy, watched by the
// address sanitizer) or beyond CompressedLeft of the file, writes nothing beyond the bound (an
// exactly sized target), and ends quietly or through the bound's fatal error. A stream cut short
// ends quietly as Damaged: nothing it decodes after its input ran out is written.
class DamagedStreamTest : public InflateBoundsTest {
 protected:
  static Bytes Original() {
    Bytes data = MakeCorpus(Corpus::Text, 12000, 31);
    const Bytes binary = MakeCorpus(Corpus::Binary, 8000, 32);
    data.insert(data.end(), binary.begin(), binary.end());
    return data;
  }

  static bool CutShort(unsigned seed) { return seed % 3 == 0; }

  static Bytes Damaged(const Bytes& stream, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes bytes = stream;
    if (CutShort(seed)) {
      bytes.resize(1 + rng() % (bytes.size() - 1));
    } else {
      for (unsigned flips = 1 + rng() % 4; flips != 0; --flips)
        bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
    }
    return bytes;
  }
};

TEST_F(DamagedStreamTest, NeverReadOrWriteOutOfBounds) {
  const Bytes data = Original();
  const std::pair<int, int> settings[] = {{6, Z_DEFAULT_STRATEGY}, {6, Z_FIXED}, {0, Z_DEFAULT_STRATEGY}};
  for (const auto& [level, strategy] : settings) {
    const Bytes stream = ZlibRawDeflate(data, level, strategy);
    for (unsigned seed = 1; seed <= 150; ++seed) {
      SCOPED_TRACE("level " + std::to_string(level) + " strategy " + std::to_string(strategy) + " seed " +
                   std::to_string(seed));
      const Bytes damaged = Damaged(stream, seed);

      RecordedBoxes.clear();
      LoadErrorTexts();
      bool ended = false;
      try {
        const InflateRun run = InflateFromMemory(damaged, data.size());
        EXPECT_LE(run.CompressedTaken, static_cast<std::int64_t>(damaged.size()));
        if (CutShort(seed)) EXPECT_EQ(run.Outcome, DecodeOutcome::Damaged);
      } catch (const ProgramEnded&) {
        ended = true;
      }
      EXPECT_FALSE(ended && CutShort(seed));
      ExpectQuietOrBoundEnd(ended);

      // From the file, with more bytes behind the stream than one refill takes.
      Bytes file = damaged;
      file.insert(file.end(), 40000, 0xFF);
      const std::string path = TempPath("damaged.bin");
      WriteWholeFile(path, file);
      RecordedBoxes.clear();
      LoadErrorTexts();
      ended = false;
      try {
        const InflateRun run = InflateFromFile(path, 0, static_cast<std::int64_t>(damaged.size()), data.size());
        if (CutShort(seed)) EXPECT_EQ(run.Outcome, DecodeOutcome::Damaged);
        EXPECT_GE(CompressedLeft, 0);
        EXPECT_LE(SeekArchive(SeekFrom::Current, 0), static_cast<std::int64_t>(damaged.size()));
      } catch (const ProgramEnded&) {
        ended = true;  // the shutdown has closed the archive
      }
      EXPECT_FALSE(ended && CutShort(seed));
      ExpectQuietOrBoundEnd(ended);
      CloseHandleChecked(ArchiveHandle);
    }
  }
}
}  // namespace
