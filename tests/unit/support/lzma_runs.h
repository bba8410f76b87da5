// Runs of the LZMA decoder the way ExtractEntry sets it up, the entry's data read from a file and
// the output to memory.
#pragma once

#include <cstdint>

#include "extract/decode_outcome.h"
#include "support/test_files.h"

struct LzmaRun {
  DecodeOutcome Outcome;
  Bytes Output;                 // the bytes that went through WriteOutput
  std::uint32_t Crc;            // RunningCrc finished (inverted)
  std::int64_t CompressedLeft;  // what the decoder left of the entry's data
};

// Decodes the entry's data (the zip's LZMA header and the stream), laid in a file behind other
// bytes and followed by more, as an entry of the given size, with or without the end marker's
// flag. The file stays open in ArchiveHandle. Where the program ends (output beyond the size),
// that end reaches the caller.
LzmaRun DecodeLzmaFromFile(const Bytes& entry, std::uint64_t size, bool endMarker);
