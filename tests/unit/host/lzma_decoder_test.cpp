// The LZMA decoder on streams written by liblzma and by 7-Zip, on damaged streams and on
// hostile headers. Each stream goes through the entry's input from a file, as an entry's data
// do; the output goes to memory, bounded by the entry's size.
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "extract/crc32.h"
#include "host/host_stand_in.h"
#include "startup/file_access.h"
#include "support/core_test.h"
#include "support/corpora.h"
#include "support/lzma_runs.h"

namespace {

struct Setting {
  unsigned Lc = 3, Lp = 0, Pb = 2;
  std::uint32_t Dictionary = 1 << 23;
  bool EndMarker = true;
};

// The entry's data as the zip format stores LZMA: version, properties size, properties, stream.
// Without the end marker through LZMA1EXT, which then writes none.
Bytes ZipLzma(const Bytes& data, const Setting& s) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, 6)) throw std::runtime_error("preset");
  options.lc = s.Lc;
  options.lp = s.Lp;
  options.pb = s.Pb;
  options.dict_size = s.Dictionary;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  Bytes zip = {0x1A, 0x02, 0x05, 0x00, 0, 0, 0, 0, 0};
  if (lzma_properties_encode(filters, zip.data() + 4) != LZMA_OK) throw std::runtime_error("properties");
  if (!s.EndMarker) {
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    options.ext_flags = 0;
    options.ext_size_low = static_cast<std::uint32_t>(data.size());
    options.ext_size_high = 0;
  }
  Bytes stream(data.size() + data.size() / 2 + 1024);
  std::size_t size = 0;
  if (lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), stream.data(), &size, stream.size()) != LZMA_OK)
    throw std::runtime_error("encode");
  zip.insert(zip.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
  return zip;
}

std::uint32_t Crc(const Bytes& data) {
  return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// A run, or the program's end (output beyond the size).
struct Result : LzmaRun {
  bool Ended = false;
};

class LzmaDecoderTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    LoadErrorTexts();
    OutputName = "entry.bin";
  }

  static Result Decode(const Bytes& entry, std::uint64_t size, bool endMarker) {
    Result run;
    try {
      static_cast<LzmaRun&>(run) = DecodeLzmaFromFile(entry, size, endMarker);
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.ExitCode, 1);
      run.Ended = true;
    }
    return run;
  }

  void ExpectWhole(const Result& run, const Bytes& data) {
    EXPECT_EQ(run.Outcome, DecodeOutcome::Done);
    EXPECT_FALSE(run.Ended);
    EXPECT_TRUE(run.Output == data) << "output differs";
    EXPECT_EQ(run.Crc, Crc(data));
    EXPECT_EQ(run.CompressedLeft, 0);
    EXPECT_EQ(UncompressedLeft, 0u);
  }
};

// ---- Streams that decode ---------------------------------------------------------------------

struct StreamRow {
  const char* What;
  Corpus Kind;
  std::size_t Size;
  Setting S;
};

const StreamRow StreamRows[] = {
    {"text, dictionary larger than the entry", Corpus::Text, 300000, {}},
    {"binary, dictionary not a power of two: the ring turns many times", Corpus::Binary, 1300000, {3, 0, 2, 65537}},
    {"runs, the smallest dictionary", Corpus::Runs, 200000, {3, 0, 2, 4096}},
    {"lc 4, lp 0, pb 0", Corpus::Text, 100000, {4, 0, 0, 1 << 16}},
    {"lc 0, lp 4, pb 4", Corpus::Binary, 100000, {0, 4, 4, 1 << 16}},
    {"a dictionary of 4,100 bytes, below a multiple of 16", Corpus::Binary, 70000, {3, 0, 2, 4100}},
    {"one byte", Corpus::Text, 1, {}},
    {"empty", Corpus::Text, 0, {}},
};

// Each row with and without the end marker.
TEST_F(LzmaDecoderTest, DecodesLiblzmaStreams) {
  for (const StreamRow& row : StreamRows) {
    for (const bool marker : {true, false}) {
      SCOPED_TRACE(std::string(row.What) + (marker ? ", end marker" : ", no end marker"));
      const Bytes data = MakeCorpus(row.Kind, row.Size, 3);
      Setting s = row.S;
      s.EndMarker = marker;
      ExpectWhole(Decode(ZipLzma(data, s), data.size(), marker), data);
    }
  }
}

// An end marker behind a stream that also ends at the entry's size is taken without flag bit 1.
TEST_F(LzmaDecoderTest, EndMarkerAtTheSizeWithoutTheFlag) {
  const Bytes data = MakeCorpus(Corpus::Text, 50000, 4);
  ExpectWhole(Decode(ZipLzma(data, {}), data.size(), false), data);
}

// ---- Damaged streams and headers ---------------------------------------------------------------

struct DamageRow {
  const char* What;
  bool EndMarker;                    // how the stream was written and is read
  std::function<void(Bytes&, std::uint64_t&)> Damage;  // on the entry's data and size
};

Bytes Repeated8K() {
  Bytes data = MakeCorpus(Corpus::Binary, 8192, 9);
  const Bytes again = data;
  data.insert(data.end(), again.begin(), again.end());
  return data;
}

// Every row: the outcome is Damaged, and the program goes on.
TEST_F(LzmaDecoderTest, DamagedStreams) {
  const DamageRow rows[] = {
      {"truncated", true, [](Bytes& e, std::uint64_t&) { e.resize(e.size() - 3); }},
      {"truncated, no end marker", false, [](Bytes& e, std::uint64_t&) { e.resize(e.size() - 1); }},
      {"the end marker before the size", true, [](Bytes&, std::uint64_t& size) { size += 1; }},
      {"input runs out before the size", false, [](Bytes&, std::uint64_t& size) { size += 100; }},
      {"data after the end marker", true, [](Bytes& e, std::uint64_t&) { e.push_back(0); }},
      {"data after the size", false, [](Bytes& e, std::uint64_t&) { e.push_back(0); }},
      {"first stream byte not 0", true, [](Bytes& e, std::uint64_t&) { e[9] = 1; }},
      {"properties size 4", true, [](Bytes& e, std::uint64_t&) { e[2] = 4; }},
      {"properties 225: lc, lp or pb out of range", true, [](Bytes& e, std::uint64_t&) { e[4] = 225; }},
      {"properties 255", true, [](Bytes& e, std::uint64_t&) { e[4] = 255; }},
      {"header cut short", true, [](Bytes& e, std::uint64_t&) { e.resize(6); }},
      {"garbage stream", true, [](Bytes& e, std::uint64_t&) { for (std::size_t i = 10; i < e.size(); ++i) e[i] = static_cast<std::uint8_t>(i * 7); }},
  };
  const Bytes data = MakeCorpus(Corpus::Text, 70000, 5);
  for (const DamageRow& row : rows) {
    SCOPED_TRACE(row.What);
    Setting s;
    s.EndMarker = row.EndMarker;
    Bytes entry = ZipLzma(data, s);
    std::uint64_t size = data.size();
    row.Damage(entry, size);
    const Result run = Decode(entry, size, row.EndMarker);
    EXPECT_FALSE(run.Ended);
    EXPECT_EQ(run.Outcome, DecodeOutcome::Damaged);
    EXPECT_TRUE(RecordedBoxes.empty());
  }
}

// A distance beyond the window: 8 KB repeated at a distance of 8 KB, read with the dictionary
// claimed as 4 KB.
TEST_F(LzmaDecoderTest, DistanceBeyondTheWindow) {
  const Bytes data = Repeated8K();
  Setting s;
  s.Dictionary = 1 << 16;
  Bytes entry = ZipLzma(data, s);
  ExpectWhole(Decode(entry, data.size(), true), data);
  entry[5] = 0;
  entry[6] = 0x10;
  entry[7] = 0;
  const Result run = Decode(entry, data.size(), true);
  EXPECT_EQ(run.Outcome, DecodeOutcome::Damaged);
  EXPECT_LT(run.Output.size(), data.size());
}

// Output beyond the entry's size ends the program, as for every method (message 11).
TEST_F(LzmaDecoderTest, OutputBeyondTheSizeEndsTheProgram) {
  const Bytes data = MakeCorpus(Corpus::Text, 100000, 6);
  for (const bool marker : {true, false}) {
    SCOPED_TRACE(marker ? "end marker" : "no end marker");
    Setting s;
    s.EndMarker = marker;
    RecordedBoxes.clear();
    LoadErrorTexts();  // the end of the program released them
    const Result run = Decode(ZipLzma(data, s), data.size() - 1, marker);
    EXPECT_TRUE(run.Ended);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "Cannot write to entry.bin");
  }
}

// A window that no 32-bit process could have, and a block the heap refuses: out of memory, before
// anything is written; the next entry decodes.
TEST_F(LzmaDecoderTest, WindowNotHadIsOutOfMemory) {
  const Bytes data = MakeCorpus(Corpus::Text, 20000, 7);
  Bytes huge = ZipLzma(data, {});
  for (int i = 5; i < 9; ++i) huge[i] = 0xFF;
  const struct {
    const char* What;
    Bytes Entry;
    std::uint64_t Size;
    bool Refused;
  } rows[] = {
      {"dictionary and size of 3 GB", huge, std::uint64_t{3} << 30, false},
      {"the heap refuses the block", ZipLzma(data, {}), data.size(), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    if (row.Refused) RefuseBlock = [](std::size_t) { return true; };
    const Result run = Decode(row.Entry, row.Size, true);
    RefuseBlock = nullptr;
    EXPECT_EQ(run.Outcome, DecodeOutcome::OutOfMemory);
    EXPECT_TRUE(run.Output.empty());
    EXPECT_EQ(UncompressedLeft, row.Size);
    ExpectWhole(Decode(ZipLzma(data, {}), data.size(), true), data);
  }
}

// Entries of different sizes one after another, each with a block of its own.
TEST_F(LzmaDecoderTest, EntriesOneAfterAnother) {
  const Bytes small = MakeCorpus(Corpus::Text, 3000, 8);
  const Bytes large = MakeCorpus(Corpus::Binary, 2000000, 8);
  Setting big;
  big.Dictionary = 1 << 22;
  for (const Bytes* data : {&small, &large, &small, &small, &large}) {
    Setting s = data == &large ? big : Setting{};
    ExpectWhole(Decode(ZipLzma(*data, s), data->size(), true), *data);
  }
}

}  // namespace
