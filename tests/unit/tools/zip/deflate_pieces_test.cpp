// Deflate streams joined from pieces deflated one at a time: zlib and the extractor's own decoder
// read them as one stream, whatever the level, the pieces' sizes and the bits that pad each
// piece's last byte.
#include <random>

#include "zip/deflate.h"
#include "zip/deflate_pieces.h"
#include "tools/sfxpack_fixture.h"

namespace {
// Words, noise (which libdeflate stores) and runs of one byte, in stretches of random length.
Bytes MixedData(std::size_t size) {
  std::mt19937 random(27);
  const std::string words[] = {"deflate ", "piece ", "stream ", "block ", "final ", "bit "};
  Bytes data;
  while (data.size() < size) {
    const std::size_t stretch = 1 + random() % 20000;
    const unsigned kind = random() % 3;
    for (std::size_t i = 0; i < stretch && data.size() < size;) {
      if (kind == 0) {
        for (const char c : words[random() % std::size(words)]) data.push_back(static_cast<std::uint8_t>(c));
        i += 6;
      } else {
        data.push_back(kind == 1 ? static_cast<std::uint8_t>(random()) : 'z');
        ++i;
      }
    }
  }
  data.resize(size);
  return data;
}

// The data deflated in pieces at the level: sizes of 1 to 8 bytes first, then random ones, so
// that the bits that pad the pieces' last bytes take every count from 0 to 7.
Bytes Joined(const Bytes& data, int level) {
  std::mt19937 random(12);
  Bytes stream;
  for (std::size_t at = 0, pieces = 0; at < data.size(); ++pieces) {
    const std::size_t size = std::min(data.size() - at, pieces < 8 ? pieces + 1 : 1 + random() % 5000);
    AppendPiece(data.data() + at, size, level, stream);
    at += size;
  }
  EndPieces(stream);
  return stream;
}

class DeflatePiecesTest : public SfxpackTest {};

TEST_F(DeflatePiecesTest, JoinedPiecesReadAsOneStream) {
  const Bytes data = MixedData(1 << 20);
  // The extractor reads a stream in memory only up to 64 KB long.
  const Bytes small(data.begin(), data.begin() + (48 << 10));
  for (const int level : {1, 6, 10, 12}) {
    const Bytes stream = Joined(data, level);
    EXPECT_EQ(RawInflate(stream, 0, stream.size(), data.size()), data) << "level " << level;
    const Bytes smallStream = Joined(small, level);
    ASSERT_LT(smallStream.size(), 1u << 16);
    std::uint32_t crc = 0;
    EXPECT_EQ(InflateWithExtractor(smallStream.data(), smallStream.size(), small.size(), crc), small)
        << "level " << level;
    EXPECT_EQ(crc, ZipCrc(small));
  }
}

TEST_F(DeflatePiecesTest, EndAloneIsTheEmptyStream) {
  Bytes stream;
  EndPieces(stream);
  EXPECT_TRUE(RawInflate(stream, 0, stream.size(), 0).empty());
}
}  // namespace
