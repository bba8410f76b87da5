// Little-endian values at any byte address, as the header, the zip records and the text blocks
// store them.
#pragma once

#include <cstdint>
#include <cstring>

inline std::uint16_t LittleU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t LittleU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}

inline std::uint64_t LittleU64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

// A machine word (std::uintptr_t: 4 bytes on the stub's target, 8 on 64-bit hosts).
inline std::uintptr_t LittleWord(const std::uint8_t* p) {
  if constexpr (sizeof(std::uintptr_t) == 8)
    return static_cast<std::uintptr_t>(LittleU64(p));
  else
    return static_cast<std::uintptr_t>(LittleU32(p));
}
