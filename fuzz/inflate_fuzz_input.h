// Layout of an input of the inflate fuzzer, shared with the seed maker: an eight-byte header
// that chooses the source and the bounds, then the stream.
//   byte 0     bit 0: archive-file source (else memory); bit 1: the file is encrypted
//   bytes 1-3  CompressedLeft for a file source, little endian (a memory source uses its size)
//   bytes 4-6  UncompressedLeft, little endian, of which the low 18 bits count (at most 256 KB keeps
//              a run short even when a damaged stream writes up to the bound); the output
//              buffer has exactly this size
//   byte 7     for a file source, the number of bytes in the file before the stream
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t InflateFuzzHeaderSize = 8;
constexpr std::uint32_t InflateFuzzOutputMask = 0x3FFFF;

struct InflateFuzzHeader {
  bool FileSource;
  bool Encrypted;
  std::uint32_t CompressedLimit;
  std::uint32_t OutputLimit;
  std::uint8_t FileOffset;
};

inline std::uint32_t Read24(const std::uint8_t* p) { return p[0] | p[1] << 8 | std::uint32_t(p[2]) << 16; }

inline void Write24(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
}

inline InflateFuzzHeader ParseInflateFuzzHeader(const std::uint8_t* p) {
  return {(p[0] & 1) != 0, (p[0] & 2) != 0, Read24(p + 1), Read24(p + 4) & InflateFuzzOutputMask, p[7]};
}

inline void WriteInflateFuzzHeader(const InflateFuzzHeader& h, std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>((h.FileSource ? 1 : 0) | (h.Encrypted ? 2 : 0));
  Write24(p + 1, h.CompressedLimit);
  Write24(p + 4, h.OutputLimit);
  p[7] = h.FileOffset;
}
