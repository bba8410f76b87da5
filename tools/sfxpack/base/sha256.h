// SHA-256 (FIPS 180-4), for the digests that manifests give of a file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/byte_io.h"

// The digest of data given in pieces of any size.
class Sha256 {
 public:
  void Update(const std::uint8_t* data, std::size_t size);
  // The digest of everything given; the object is used up.
  std::array<std::uint8_t, 32> Finish();

 private:
  std::uint32_t State[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::uint8_t Block[64] = {};
  std::size_t Filled = 0;  // bytes in Block
  std::uint64_t Length = 0;
};

// The digest as 64 hexadecimal digits, upper case.
std::string Sha256Hex(const Bytes& data);

// The same of a file, read a piece at a time; InputError when it cannot be read.
std::string FileSha256Hex(const std::string& path);
