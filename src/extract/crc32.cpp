#include "extract/crc32.h"

#include "startup/little_endian.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define FWSFX_CRC_FOLDING 1
#endif

std::uint32_t CrcTable[256];
std::uint32_t RunningCrc;

namespace {
// SliceTable[k][i] is the CRC step of byte i followed by k zero bytes; row 0 is CrcTable.
// Sixteen bytes a step is the whole path on processors without carry-less multiplication; there
// it runs at about 0.7 of interleaved word chains, still some ten times the decoder's output.
std::uint32_t SliceTable[16][256];

#ifdef FWSFX_CRC_FOLDING
// On processors with carry-less multiplication, long buffers are folded 64 bytes at a time
// (four 128-bit lanes, each multiplied by x^512 and x^576 modulo the polynomial and added to the
// lane 64 bytes on), then into one lane 16 bytes at a time, as in Intel's paper on CRC
// computation with PCLMULQDQ. The constants are those powers of x reduced modulo the
// polynomial, bit-reflected like the CRC. The last 16-byte lane is a message with the same
// remainder as everything folded into it, so the slicing steps of UpdateCrc finish it from 0.
bool CanFold;

constexpr std::size_t FoldMinimum = 128;


// Folds the whole 16-byte lanes of n bytes (n >= FoldMinimum) with crc added to the first four;
// stores the last lane in out and returns the number of bytes taken.
[[gnu::target("sse2,pclmul")]] std::size_t FoldLanes(const std::uint8_t* p, std::size_t n, std::uint32_t crc,
                                                    std::uint8_t out[16]) {
  const __m128i by4 = _mm_set_epi64x(0x1C6E41596, 0x154442BD4);
  const __m128i by1 = _mm_set_epi64x(0x0CCAA009E, 0x1751997D0);
#define FWSFX_LOAD(at) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + (at)))
  // lane * (x^a, x^b) + next: its low half times the low constant, its high half the high one.
#define FWSFX_FOLD(lane, constants, next)                                                      \
  _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, constants, 0x00),                     \
                              _mm_clmulepi64_si128(lane, constants, 0x11)),                    \
                next)
  __m128i x0 = _mm_xor_si128(FWSFX_LOAD(0), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = FWSFX_LOAD(16), x2 = FWSFX_LOAD(32), x3 = FWSFX_LOAD(48);
  std::size_t at = 64;
  for (; at + 64 <= n; at += 64) {
    x0 = FWSFX_FOLD(x0, by4, FWSFX_LOAD(at));
    x1 = FWSFX_FOLD(x1, by4, FWSFX_LOAD(at + 16));
    x2 = FWSFX_FOLD(x2, by4, FWSFX_LOAD(at + 32));
    x3 = FWSFX_FOLD(x3, by4, FWSFX_LOAD(at + 48));
  }
  x0 = FWSFX_FOLD(x0, by1, x1);
  x0 = FWSFX_FOLD(x0, by1, x2);
  x0 = FWSFX_FOLD(x0, by1, x3);
  for (; at + 16 <= n; at += 16) x0 = FWSFX_FOLD(x0, by1, FWSFX_LOAD(at));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), x0);
#undef FWSFX_FOLD
#undef FWSFX_LOAD
  return at;
}

bool ProcessorCanFold() {
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (d & bit_SSE2) && (c & bit_PCLMUL);
}
#endif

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
#ifdef FWSFX_CRC_FOLDING
  CanFold = ProcessorCanFold();
#endif
}

void UpdateCrc(const void* buffer, std::int32_t count, std::uint32_t& crc) {
  if (count <= 0) return;
  const std::uint8_t* p = static_cast<const std::uint8_t*>(buffer);
  std::uint32_t c = crc;
  std::size_t n = static_cast<std::size_t>(count);
#ifdef FWSFX_CRC_FOLDING
  std::uint8_t lane[16];
  if (CanFold && n >= FoldMinimum) {
    const std::size_t taken = FoldLanes(p, n, c, lane);
    p += taken;
    n -= taken;
    c = 0;
    UpdateCrc(lane, 16, c);
  }
#endif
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
