// A tiny reader of the committed zip fixtures: the central directory of a small zip without
// zip64 records or archive comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_files.h"

struct FixtureEntry {
  std::string Name;
  std::uint16_t Flags;
  std::uint16_t Method;
  std::uint16_t DosTime;
  std::uint32_t Crc32;
  std::uint32_t CompressedSize;  // with the 12-byte encryption header of an encrypted entry
  std::uint32_t UncompressedSize;
  std::uint32_t DataOffset;  // first byte behind the local header
};

// The entries of the zip; throws when the bytes are not such a zip.
std::vector<FixtureEntry> ReadZipDirectory(const Bytes& zip);
const FixtureEntry& FindEntry(const std::vector<FixtureEntry>& entries, const std::string& name);
