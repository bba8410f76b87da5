// Deflating with libdeflate: a whole file in one call, or a raw deflate stream of any length made
// of pieces that libdeflate compresses one at a time. Each thread keeps its own compressors, so
// all of it is safe to run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/byte_io.h"

// The levels: 0 stores, 1 to 9 search matches greedily or lazily, 10 to 12 parse near-optimally.
constexpr int HighestLevel = 12;

// Deflates the size bytes at data at level (1 to HighestLevel) as one raw deflate stream into
// out, which has room for capacity bytes. Its length, or 0 when it does not fit.
std::size_t DeflateInto(const std::uint8_t* data, std::size_t size, int level, std::uint8_t* out,
                        std::size_t capacity);

// Appends the size (at least 1) bytes at data, deflated at level on their own (no match reaches
// back into an earlier piece), to out as blocks of a raw deflate stream that goes on: none is
// marked final, and the last one is followed by an empty stored block where it does not end on a
// byte boundary, so that the next piece, or EndPieces, starts on a byte of its own.
void AppendPiece(const std::uint8_t* data, std::size_t size, int level, Bytes& out);

// Appends the empty final block that ends a stream of pieces.
void EndPieces(Bytes& out);
