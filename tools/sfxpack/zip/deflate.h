// Raw deflate streams (no zlib or gzip wrapper) and the zip CRC-32, through zlib.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/byte_io.h"

// The data compressed at level 9 as one raw deflate stream.
Bytes RawDeflate(const Bytes& data);

// Decodes the raw deflate stream of count bytes at data[at]; its output must be exactly
// expectedSize bytes long. InputError when the stream is damaged, runs past the count, or its
// output has another length.
Bytes RawInflate(const Bytes& data, std::size_t at, std::size_t count, std::size_t expectedSize);

// CRC-32 as zip stores it.
std::uint32_t ZipCrc(const Bytes& data);
