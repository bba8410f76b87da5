// Where the records of a zip archive lie in its bytes: the end record (and the zip64 end record
// with its locator), the central directory and the offset field of every central file header.
// Offsets recorded in the archive plus Base give positions in the bytes, the way the extractor
// computes its archive base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_io.h"

// One central file header and where its local header offset is recorded.
struct CentralHeader {
  std::size_t At;           // position of the header's signature
  std::uint64_t LocalOffset;  // the recorded offset of its local header
  std::size_t OffsetField;  // position of that recorded value: the header's u32 or a zip64 u64
  unsigned OffsetWidth;     // 4 or 8
};

struct ZipLayout {
  std::size_t EndRecord = 0;
  bool HasZip64 = false;          // a zip64 locator before the end record leads to its record
  bool EndRecordNeedsZip64 = false;  // the end record holds an all-ones marker
  std::size_t Zip64Locator = 0;
  std::size_t Zip64EndRecord = 0;
  std::size_t CentralDirectory = 0;  // position of the first central file header
  std::uint64_t CentralSize = 0;
  std::uint64_t CentralOffset = 0;   // as recorded
  std::int64_t Base = 0;             // position minus recorded offset
  std::vector<CentralHeader> Entries;
};

// Compares with the extractor's signatures: PrepareDirectoryReader (inspect/entry_listing.h) must
// have raised them.
// The lowest end record in the 65,557 bytes in front of end whose comment ends exactly at end
// (the extractor's search, with end the size of its file), or none.
std::optional<std::size_t> FindEndRecordEndingAt(const Bytes& bytes, std::size_t end);

// Compares with the extractor's signatures: PrepareDirectoryReader (inspect/entry_listing.h) must
// have raised them.
// The layout of the single-volume zip archive in the bytes. InputError, saying what, for
// anything the extractor could not read: no end record ending at the end of the data, a
// spanned archive, zip64 markers without zip64 records, a central directory that does not
// match its end record, or local header offsets that do not lead to local headers.
ZipLayout ScanZip(const Bytes& zip);
