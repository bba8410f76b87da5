// zlib as the reference: raw deflate streams (window bits -15) and the standard CRC-32.
#pragma once

#include <cstdint>

#include "support/test_files.h"

Bytes ZlibRawDeflate(const Bytes& data, int level, int strategy);
std::uint32_t ZlibCrc32(const Bytes& data);
