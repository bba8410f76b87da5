#include "extract/crc32.h"

#include <cstring>

std::uint32_t CrcTable[256];
std::uint32_t RunningCrc;

namespace {
// SliceTable[k][i] is the CRC step of byte i followed by k zero bytes; row 0 is CrcTable.
std::uint32_t SliceTable[16][256];

inline std::uint32_t LoadLittle32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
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
  }
}

void UpdateCrc(const void* buffer, std::int32_t count, std::uint32_t& crc) {
  if (count <= 0) return;
  const std::uint8_t* p = static_cast<const std::uint8_t*>(buffer);
  std::uint32_t c = crc;
  std::size_t n = static_cast<std::size_t>(count);
  while (n >= 16) {
    const std::uint32_t a = LoadLittle32(p) ^ c;
    const std::uint32_t b = LoadLittle32(p + 4);
    const std::uint32_t d = LoadLittle32(p + 8);
    const std::uint32_t e = LoadLittle32(p + 12);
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
