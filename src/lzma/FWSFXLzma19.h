// The LZMA decoder (zip method 14).
//
// Input is the current entry's data through the entry's input (ReadEntryInput: the archive within
// CompressedLeft, decrypted when the entry is encrypted); output goes only through WriteOutput,
// in pieces of at most OutputPieceSize, each fed into RunningCrc.
#pragma once

#include <cstdint>

#include "extract/decode_outcome.h"

// Decodes the current entry's data as the zip format stores LZMA: a version (2 bytes), the size
// of the properties (2 bytes, 5), the properties (lc, lp and pb in one byte, the dictionary size
// as a 32-bit value) and the stream. When CurrentEntry's general-purpose flag bit 1 is set
// (EntryLzmaEndMarker) the stream ends with its end marker; otherwise it ends where the entry's
// size is reached, and an end marker there is taken too. The caller has set CompressedLeft,
// UncompressedLeft (the entry's size), RunningCrc (0xFFFFFFFF), the output target and, for an
// encrypted entry, the cipher at the first data byte.
// Done: the stream ended as described, all of CompressedLeft was taken and exactly the size came
// out. Damaged: the header or the properties are wrong (lc > 8, lp > 4 or pb > 4, encoded as one
// byte of 225 or more), the stream's first byte is not 0, the input runs out, a distance reaches
// beyond the bytes decoded or the window, an end marker comes before the size is reached, or data
// follow the end. OutOfMemory: the block for the window (the smaller of the dictionary and the
// size, at least 4 KB) and the model (sized from lc and lp) could not be had; nothing was
// written. The block is freed when the entry ends: none is kept for the next entry, whose block
// the heap serves again. Output beyond the size ends the program inside WriteOutput.
DecodeOutcome DecodeLzmaEntry();
