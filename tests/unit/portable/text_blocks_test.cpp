// Unpacking compressed text blocks: what a sound block yields and which blocks are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "strings/text_blocks.h"
#include "support/core_test.h"
#include "support/zlib_reference.h"

namespace {
// The defaults describe a sound block; each case changes one field, so a refusal has a single
// cause.
struct BlockFields {
  std::uint16_t Language = 0x0409;
  int CompressedDelta = 0;  // added to the true compressed size
  std::uint32_t CrcFlip = 0;
};

const std::string Texts = StringBlockBytes({{29, "Callo Self-Extractor"}, {34, "&Start"}});

// The header takes 10 bytes: language at 0, compressed size at 2, plain size at 4, each 16 bits
// with the low byte first, then the plain text's CRC at 6. The raw deflate stream follows.
Bytes MakeBlock(const BlockFields& fields) {
  const Bytes plain(Texts.begin(), Texts.end());
  const Bytes stream = ZlibRawDeflate(plain, 9, 0);
  Bytes block(10);
  const auto put16 = [&](std::size_t at, std::uint32_t v) {
    block[at] = static_cast<std::uint8_t>(v);
    block[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put16(0, fields.Language);
  put16(2, static_cast<std::uint32_t>(static_cast<int>(stream.size()) + fields.CompressedDelta));
  put16(4, static_cast<std::uint32_t>(plain.size()));
  const std::uint32_t crc = ZlibCrc32(plain) ^ fields.CrcFlip;
  std::memcpy(&block[6], &crc, 4);
  block.insert(block.end(), stream.begin(), stream.end());
  return block;
}

std::int32_t Unpack(CatalogueBlock& catalogue, const Bytes& block) {
  return UnpackTextBlock(catalogue, block.data(), static_cast<std::uint32_t>(block.size()));
}

class TextBlocksTest : public CoreTest {};

// MemoryOutput is shared with the decoder and must be null again afterwards, on success as on
// refusal, so that no later decoding writes through an old pointer.
TEST_F(TextBlocksTest, SoundBlockBecomesTheCatalogue) {
  const Bytes block = MakeBlock({});
  EXPECT_EQ(Unpack(DefaultCatalogue, block), 0x0409);
  EXPECT_EQ(DefaultCatalogue.Size, Texts.size());
  EXPECT_EQ(MessageText(29), "Callo Self-Extractor");
  EXPECT_EQ(MessageText(34), "&Start");
  EXPECT_EQ(MemoryOutput, nullptr);
}

TEST_F(TextBlocksTest, DamagedBlocksAreRefused) {
  struct Case {
    const char* What;
    BlockFields Fields;
  };
  const Case cases[] = {
      {"CRC does not match", {.CrcFlip = 1}},
      {"language 0 with sound data", {.Language = 0}},
      {"compressed size runs past the resource", {.CompressedDelta = 1}},
      {"compressed size 10000 or more", {.CompressedDelta = 10000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Bytes block = MakeBlock(c.Fields);
    // The block grows to 10,074 bytes, enough for the header and the enlarged size, so the refusal
    // comes from the size limit and not from running past the end.
    if (c.Fields.CompressedDelta >= 10000) block.resize(10 + 10000 + 64, 0);  // room for C
    // A catalogue loaded beforehand shows that a refused block also discards the previous texts:
    // Bytes must end up null.
    LoadCatalogue(LanguageCatalogue, StringBlockBytes({{1, "previous"}}));
    EXPECT_EQ(Unpack(LanguageCatalogue, block), -1);
    EXPECT_EQ(LanguageCatalogue.Bytes, nullptr);
    EXPECT_EQ(MemoryOutput, nullptr);
  }
}

// Nine bytes are one short of the header, so the size must be checked before any field is read;
// the null block with size 0 relies on the same check.
TEST_F(TextBlocksTest, TooShortForItsHeaderOrEmptyStreamIsRefused) {
  const Bytes block = MakeBlock({});
  EXPECT_EQ(UnpackTextBlock(DefaultCatalogue, block.data(), 9), -1);
  EXPECT_EQ(UnpackTextBlock(DefaultCatalogue, nullptr, 0), -1);
  Bytes empty = MakeBlock({});
  empty[2] = empty[3] = 0;  // C = 0: nothing to inflate from memory
  EXPECT_EQ(Unpack(DefaultCatalogue, empty), -1);
  EXPECT_EQ(DefaultCatalogue.Bytes, nullptr);
}
}  // namespace
