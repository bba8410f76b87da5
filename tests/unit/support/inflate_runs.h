// Runs of the decoder the way its callers set it up, output to memory.
#pragma once

#include <cstdint>
#include <string>

#include "extract/decode_outcome.h"
#include "support/test_files.h"

struct InflateRun {
  DecodeOutcome Outcome;           // what Inflate gave
  Bytes Output;                    // the bytes that went through WriteOutput
  std::uint32_t Crc;               // RunningCrc finished (inverted)
  std::int64_t CompressedTaken;    // input bytes the decoder consumed
  std::uint64_t UncompressedLeft;  // what was left of the output bound
};

// The stream from an exactly sized heap copy, so that any read beyond it is caught by the
// address sanitizer; output to memory bounded by outputLimit.
InflateRun InflateFromMemory(const Bytes& stream, std::size_t outputLimit);

// The compressedSize bytes at offset of the file as the archive; output to memory bounded by
// outputLimit. The file stays open in ArchiveHandle for the caller to inspect.
InflateRun InflateFromFile(const std::string& path, std::int64_t offset, std::int64_t compressedSize,
                           std::size_t outputLimit);
