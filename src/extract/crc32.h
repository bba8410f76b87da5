// CRC-32 of the zip format: reflected polynomial 0xEDB88320, table driven. No routine here
// inverts the value: callers start from 0xFFFFFFFF and invert the finished value themselves.
#pragma once

#include <cstdint>

extern std::uint32_t CrcTable[256];
extern std::uint32_t RunningCrc;  // the running CRC of the stream being produced

// Fills CrcTable (and the wider tables derived from it that UpdateCrc uses). Run once at start.
void BuildCrcTable();

inline std::uint32_t CrcByte(std::uint8_t value, std::uint32_t crc) {
  return CrcTable[(crc ^ value) & 0xFF] ^ (crc >> 8);
}

// CrcByte over the bytes of the buffer, first to last, into crc. A count of 0 or less changes
// nothing. Works on sixteen bytes per step; the result is that of the byte-at-a-time form.
void UpdateCrc(const void* buffer, std::int32_t count, std::uint32_t& crc);
