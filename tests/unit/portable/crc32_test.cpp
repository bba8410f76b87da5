/*
 * Compares the CRC-32 routines with known values, with each other and with zlib. The caller owns
 * the running value: it starts at 0xFFFFFFFF, goes through UpdateCrc by reference and is inverted
 * once after the last byte. UpdateCrc does neither step itself, and that is what lets a stream
 * arrive in pieces.
 */
#include "extract/crc32.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/core_test.h"
#include "support/corpora.h"
#include "support/zlib_reference.h"

namespace {
class Crc32Test : public CoreTest {};

// The plain reference for the faster steps. It returns the running value without the final
// inversion, so it compares directly with what UpdateCrc leaves.
std::uint32_t ByteAtATime(const std::uint8_t* p, std::size_t n, std::uint32_t crc) {
  for (std::size_t i = 0; i < n; ++i) crc = CrcByte(p[i], crc);
  return crc;
}

// Entry 128 is the reflected polynomial itself. The table is linear under XOR, entry 3 being entry
// 1 ^ entry 2, so a wrong power-of-two entry points to a wrong build.
TEST_F(Crc32Test, TableHasTheKnownEntries) {
  struct Row {
    unsigned Index;
    std::uint32_t Value;
  };
  const Row rows[] = {{0, 0x00000000}, {1, 0x77073096}, {2, 0xEE0E612C}, {4, 0x076DC419}, {8, 0x0EDB8832},
                      {128, 0xEDB88320}, {255, 0x2D02EF8D}};
  for (const Row& r : rows) EXPECT_EQ(CrcTable[r.Index], r.Value) << "entry " << r.Index;
}

TEST_F(Crc32Test, CheckValueAndEmptyStream) {
  const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  std::uint32_t crc = 0xFFFFFFFF;
  UpdateCrc(check, 9, crc);
  // 0xCBF43926 is the well-known CRC-32 check value for the digits 1 to 9.
  EXPECT_EQ(crc ^ 0xFFFFFFFF, 0xCBF43926u);
  crc = 0xFFFFFFFF;
  UpdateCrc(check, 0, crc);
  EXPECT_EQ(crc ^ 0xFFFFFFFF, 0u);
}

// UpdateCrc takes sixteen bytes per step, and folds of 64 and 16 bytes from 128 bytes on where
// the processor multiplies without carries; every length around those steps and every alignment
// must give the byte-at-a-time result, which must be zlib's.
TEST_F(Crc32Test, WordStepsAgreeWithBytesForAllLengthsAndAlignments) {
  // The 16 spare bytes keep the last piece inside the data: offset 15 plus length 300 ends at 315
  // of 316.
  const Bytes data = MakeCorpus(Corpus::Binary, 300 + 16, 7);
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t length = 0; length <= 300; ++length) {
      const std::uint8_t* p = data.data() + offset;
      std::uint32_t crc = 0xFFFFFFFF;
      UpdateCrc(p, static_cast<std::int32_t>(length), crc);
      const Bytes piece(p, p + length);
      ASSERT_EQ(crc, ByteAtATime(p, length, 0xFFFFFFFF)) << "offset " << offset << " length " << length;
      ASSERT_EQ(crc ^ 0xFFFFFFFF, ZlibCrc32(piece)) << "offset " << offset << " length " << length;
    }
  }
}

// The count is signed, so it must be tested before it serves as an unsigned length; INT_MIN is the
// value that cannot even be negated.
TEST_F(Crc32Test, CountOfZeroOrLessChangesNothing) {
  const std::uint8_t bytes[] = {1, 2, 3};
  for (std::int32_t count : {0, -1, -16, INT_MIN}) {
    std::uint32_t crc = 0x12345678;
    UpdateCrc(bytes, count, crc);
    EXPECT_EQ(crc, 0x12345678u) << "count " << count;
  }
}

TEST_F(Crc32Test, ChunkedFeedingEqualsOneCall) {
  const Bytes data = MakeCorpus(Corpus::Text, 100000, 3);
  std::uint32_t whole = 0xFFFFFFFF;
  UpdateCrc(data.data(), static_cast<std::int32_t>(data.size()), whole);
  EXPECT_EQ(whole ^ 0xFFFFFFFF, ZlibCrc32(data));

  // Sizes around the sixteen-byte step, and sizes that leave a short last piece: chunks of 32768
  // end with one of 1696 bytes.
  const std::size_t chunkSizes[] = {1, 7, 15, 16, 17, 4095, 32768};
  for (std::size_t chunk : chunkSizes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t at = 0; at < data.size(); at += chunk) {
      const std::size_t n = std::min(chunk, data.size() - at);
      UpdateCrc(data.data() + at, static_cast<std::int32_t>(n), crc);
    }
    EXPECT_EQ(crc, whole) << "chunks of " << chunk;
  }
}
}  // namespace
