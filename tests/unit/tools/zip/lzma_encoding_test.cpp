// LZMA entries as sfxpack writes them: the zip LZMA header, then one LZMA1 stream that liblzma's
// own decoder reads back and that ends with its end marker; the dictionary sized to the file;
// large files encoded piece by piece to the same bytes as whole.
#include <lzma.h>

#include <random>

#include "zip/deflate_pieces.h"
#include "zip/lzma_encoding.h"
#include "zip/pack_pipeline.h"
#include "tools/sfxpack_fixture.h"

namespace {
constexpr std::size_t HeaderSize = 9;

// Text with repeats and a stretch of noise.
Bytes SampleData(std::size_t size) {
  std::mt19937 random(31);
  Bytes data;
  const std::string words[] = {"entry ", "stream ", "marker ", "window ", "literal "};
  while (data.size() < size) {
    if (random() % 200 == 0) {
      for (int i = 0; i < 300; ++i) data.push_back(static_cast<std::uint8_t>(random()));
    }
    for (const char c : words[random() % std::size(words)]) data.push_back(static_cast<std::uint8_t>(c));
  }
  data.resize(size);
  return data;
}

// The entry's data decoded by liblzma's raw LZMA1 decoder from the header's properties, with no
// size given: the decoder ends only at an end marker. Fails the test when it does not end there
// exactly at the end of the data.
Bytes DecodeWithLiblzma(const Bytes& entry) {
  EXPECT_GE(entry.size(), HeaderSize);
  EXPECT_EQ(entry[2], 5);
  EXPECT_EQ(entry[3], 0);
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
  EXPECT_EQ(lzma_properties_decode(&filters[0], nullptr, entry.data() + 4, 5), LZMA_OK);
  lzma_stream z = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_raw_decoder(&z, filters), LZMA_OK);
  Bytes out(64 << 20);
  z.next_in = entry.data() + HeaderSize;
  z.avail_in = entry.size() - HeaderSize;
  z.next_out = out.data();
  z.avail_out = out.size();
  EXPECT_EQ(lzma_code(&z, LZMA_RUN), LZMA_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the end marker";
  out.resize(out.size() - z.avail_out);
  lzma_end(&z);
  free(filters[0].options);
  return out;
}

std::uint32_t DictionaryOf(const Bytes& entry) {
  return entry[5] | entry[6] << 8 | entry[7] << 16 | static_cast<std::uint32_t>(entry[8]) << 24;
}

Bytes Encoded(const Bytes& data, int level) {
  Bytes out(data.size());
  const std::size_t size = LzmaEncodeInto(data.data(), data.size(), level, out.data(), out.size());
  out.resize(size);
  return out;
}

TEST(LzmaEncoding, DictionaryIsThePowerOfTwoAboveTheSizeWithinItsBounds) {
  constexpr std::uint32_t K = 1 << 10, M = 1 << 20;
  const struct {
    int Level;
    std::uint64_t Size;
    std::uint32_t Dictionary;
  } rows[] = {
      {6, 0, 64 * K},          {6, 1, 64 * K},          {6, 64 * K, 64 * K},
      {6, 64 * K + 1, 128 * K}, {6, 3 * M, 4 * M},       {6, 100 * M, 8 * M},
      {1, 3 * M, 1 * M},       {9, 40 * M, 64 * M},     {12, 1ULL << 33, 64 * M},
      {12, 200 * K, 256 * K},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(LzmaDictionarySize(row.Level, row.Size), row.Dictionary) << row.Level << " " << row.Size;
  }
  // Preset 9 extreme at its full dictionary fits the encoders' bound alone; a small file's
  // encoder takes a small part of it.
  EXPECT_LT(LzmaEncoderMemory(HighestLevel, 1ULL << 30), EncoderMemoryLimit);
  EXPECT_LT(LzmaEncoderMemory(HighestLevel, 100 * K), 8 * M);
}

TEST(LzmaEncoding, EntryDataReadsBackThroughLiblzmaAtEveryLevelKind) {
  const Bytes data = SampleData(300 << 10);
  const std::uint32_t version = lzma_version_number();
  for (const int level : {1, 6, 9, 10, 12}) {
    const Bytes entry = Encoded(data, level);
    ASSERT_GT(entry.size(), HeaderSize) << level;
    EXPECT_LT(entry.size(), data.size() / 2) << level;
    EXPECT_EQ(entry[0], version / 10000000) << level;
    EXPECT_EQ(entry[1], version / 10000 % 1000) << level;
    EXPECT_EQ(entry[4], (2 * 5 + 0) * 9 + 3) << "pb 2, lp 0, lc 3";
    EXPECT_EQ(DictionaryOf(entry), 512u << 10) << level;
    EXPECT_EQ(DecodeWithLiblzma(entry), data) << level;
  }
  // Levels 10 to 12 are one preset, 9 with the extreme flag, which searches otherwise than 9.
  EXPECT_EQ(Encoded(data, 10), Encoded(data, 12));
  EXPECT_NE(Encoded(data, 9), Encoded(data, 12));
}

TEST(LzmaEncoding, DataThatDoesNotShrinkDoesNotFit) {
  Bytes noise(4096);
  std::mt19937 random(5);
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
  Bytes out(noise.size() - 1);
  EXPECT_EQ(LzmaEncodeInto(noise.data(), noise.size(), 6, out.data(), out.size()), 0u);
  EXPECT_EQ(LzmaEncodeInto(noise.data(), noise.size(), 6, out.data(), HeaderSize), 0u);
}

// A large file goes in pieces of any size into one stream: the same bytes as the whole file in
// one call, so that the output does not depend on how the file was read.
TEST(LzmaEncoding, PiecesGiveTheBytesOfOneCall) {
  const Bytes data = SampleData(1 << 20);
  std::mt19937 random(8);
  LzmaPieces pieces(6, data.size());
  Bytes stream;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t size = std::min<std::size_t>(data.size() - at, random() % 70000);
    pieces.Append(data.data() + at, size, stream);
    at += size;
  }
  pieces.Finish(stream);
  EXPECT_EQ(stream, Encoded(data, 6));
}
}  // namespace
