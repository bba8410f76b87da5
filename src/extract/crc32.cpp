#include "extract/crc32.h"

#include <cstring>

#include "startup/little_endian.h"

std::uint32_t CrcTable[256];
std::uint32_t RunningCrc;

namespace {
// SliceTable[k][i] is the CRC step of byte i followed by k zero bytes; row 0 is CrcTable.
std::uint32_t SliceTable[16][256];

// Long buffers run as BraidLanes independent CRC chains, one per 8-byte word of each block of
// BraidBlock bytes, so that the table lookups of the chains overlap. A chain's value is what its
// bytes contribute to the first four bytes of its next word, one block later:
// BraidTable[k][i] is the step of byte i at offset k of a word followed by BraidBlock - k - 1
// zero bytes. The CRC is linear, so the chains are merged by running the last block through the
// ordinary steps with each chain's value folded into its word.
constexpr int BraidLanes = 5;
constexpr std::size_t BraidBlock = 8 * BraidLanes;
std::uint32_t BraidTable[8][256];

inline std::uint32_t BraidStep(std::uint64_t word) {
  return BraidTable[0][word & 0xFF] ^ BraidTable[1][(word >> 8) & 0xFF] ^
         BraidTable[2][(word >> 16) & 0xFF] ^ BraidTable[3][(word >> 24) & 0xFF] ^
         BraidTable[4][(word >> 32) & 0xFF] ^ BraidTable[5][(word >> 40) & 0xFF] ^
         BraidTable[6][(word >> 48) & 0xFF] ^ BraidTable[7][word >> 56];
}

// Eight ordinary steps over the bytes of word (little-endian order) from crc.
inline std::uint32_t SliceStep8(std::uint32_t crc, std::uint64_t word) {
  const std::uint32_t a = static_cast<std::uint32_t>(word) ^ crc;
  const std::uint32_t b = static_cast<std::uint32_t>(word >> 32);
  return SliceTable[7][a & 0xFF] ^ SliceTable[6][(a >> 8) & 0xFF] ^
         SliceTable[5][(a >> 16) & 0xFF] ^ SliceTable[4][a >> 24] ^ SliceTable[3][b & 0xFF] ^
         SliceTable[2][(b >> 8) & 0xFF] ^ SliceTable[1][(b >> 16) & 0xFF] ^ SliceTable[0][b >> 24];
}

}  // namespace

void BuildCrcTable() {
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    CrcTable[i] = c;
  }
  for (int i = 0; i < 256; ++i) {
    SliceTable[0][i] = CrcTable[i];
    for (int k = 1; k < 16; ++k) SliceTable[k][i] = CrcByte(0, SliceTable[k - 1][i]);
    std::uint32_t c = CrcTable[i];
    for (std::size_t zeros = 1; zeros < BraidBlock; ++zeros) {
      c = CrcByte(0, c);
      if (zeros >= BraidBlock - 8) BraidTable[BraidBlock - 1 - zeros][i] = c;
    }
  }
}

void UpdateCrc(const void* buffer, std::int32_t count, std::uint32_t& crc) {
  if (count <= 0) return;
  const std::uint8_t* p = static_cast<const std::uint8_t*>(buffer);
  std::uint32_t c = crc;
  std::size_t n = static_cast<std::size_t>(count);
  if (n >= 2 * BraidBlock) {
    std::uint32_t lane[BraidLanes] = {c};
    std::size_t blocks = n / BraidBlock;
    n -= blocks * BraidBlock;
    for (; blocks > 1; --blocks, p += BraidBlock)
      for (int i = 0; i < BraidLanes; ++i) lane[i] = BraidStep(LittleU64(p + 8 * i) ^ lane[i]);
    c = 0;
    for (int i = 0; i < BraidLanes; ++i) c = SliceStep8(c, LittleU64(p + 8 * i) ^ lane[i]);
    p += BraidBlock;
  }
  while (n >= 16) {
    const std::uint32_t a = LittleU32(p) ^ c;
    const std::uint32_t b = LittleU32(p + 4);
    const std::uint32_t d = LittleU32(p + 8);
    const std::uint32_t e = LittleU32(p + 12);
    c = SliceTable[15][a & 0xFF] ^ SliceTable[14][(a >> 8) & 0xFF] ^
        SliceTable[13][(a >> 16) & 0xFF] ^ SliceTable[12][a >> 24] ^
        SliceTable[11][b & 0xFF] ^ SliceTable[10][(b >> 8) & 0xFF] ^
        SliceTable[9][(b >> 16) & 0xFF] ^ SliceTable[8][b >> 24] ^
        SliceTable[7][d & 0xFF] ^ SliceTable[6][(d >> 8) & 0xFF] ^
        SliceTable[5][(d >> 16) & 0xFF] ^ SliceTable[4][d >> 24] ^
        SliceTable[3][e & 0xFF] ^ SliceTable[2][(e >> 8) & 0xFF] ^
        SliceTable[1][(e >> 16) & 0xFF] ^ SliceTable[0][e >> 24];
    p += 16;
    n -= 16;
  }
  while (n-- != 0) c = CrcByte(*p++, c);
  crc = c;
}
