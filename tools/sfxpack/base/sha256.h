// SHA-256 (FIPS 180-4), for the digests that manifests give of a file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/byte_io.h"

std::array<std::uint8_t, 32> Sha256(const Bytes& data);

// The digest as 64 hexadecimal digits, upper case.
std::string Sha256Hex(const Bytes& data);
