// The decoders under comparison, each decoding one whole corpus stream into a buffer of the
// plain size. Each returns the number of bytes it produced.
#pragma once

#include <cstddef>
#include <cstdint>

#include "corpora.h"
#include "startup/FWSFXVars19.h"

// The project's Inflate over its archive-file source (file open in `file`, read from offset 0),
// output to memory. crc receives the finished CRC-32 that Inflate computed on the way.
std::size_t InflateOurs(FileHandle file, const Corpus& c, std::uint8_t* out, std::uint32_t& crc);

// zlib's raw inflate (window bits -15) in one call.
std::size_t InflateZlib(const Corpus& c, std::uint8_t* out);

// zlib's crc32 of the bytes, finished (as UpdateCrc from 0xFFFFFFFF, then inverted).
std::uint32_t ZlibCrc(const std::uint8_t* bytes, std::size_t n);
