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

// The project's LZMA decoder over its archive-file source (file open in `file`: the corpus's
// Lzma, read from offset 0), output to memory; crc as for InflateOurs.
std::size_t LzmaOurs(FileHandle file, const Corpus& c, std::uint8_t* out, std::uint32_t& crc);

// zlib's raw inflate (window bits -15) in one call.
std::size_t InflateZlib(const Corpus& c, std::uint8_t* out);

// zlib's crc32 of the bytes, finished (as UpdateCrc from 0xFFFFFFFF, then inverted).
std::uint32_t ZlibCrc(const std::uint8_t* bytes, std::size_t n);

// The CRC-32 of the bytes, finished, as the stub computes it: UpdateCrc over pieces of at most
// 32,768 bytes (the decoder's window halves and the stored copy's chunks); and zlib's crc32 over
// the same pieces. The CRC benchmarks time these.
constexpr std::size_t CrcPiece = 32768;
std::uint32_t OursCrcInPieces(const std::uint8_t* bytes, std::size_t n);
std::uint32_t ZlibCrcInPieces(const std::uint8_t* bytes, std::size_t n);
