// The central directory as sfxpack writes it: one record per entry with full 64-bit values, laid
// out in the zip's central file headers with a zip64 extra block exactly where a value does not
// fit its field, and the end records behind the directory (the zip64 end record and its locator
// only when the count, size or offset need them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_entry.h"
#include "archive/zip_records.h"
#include "base/byte_io.h"

constexpr std::uint16_t ZipVersion20 = 20, ZipVersion45 = 45;

struct CentralRecord {
  CentralFileHeader Header{};  // sizes, offset, disk, lengths and the signature are filled in
  std::uint64_t CompressedSize = 0;
  std::uint64_t UncompressedSize = 0;
  std::uint64_t LocalHeaderOffset = 0;  // counted from the start of the entry's volume file
  std::uint32_t DiskNumberStart = 0;
  std::string Name;
  Bytes Extra;  // the extra blocks other than zip64
  Bytes Comment;
};

// Appends the record's central file header, name, extra field and comment. Version needed is
// raised to 4.5 when a zip64 block is needed. InputError when the name, extra field or comment
// does not fit its 16-bit length.
void AppendCentralHeader(Bytes& directory, const CentralRecord& record);

// Where the directory lies: on disk Disk (0-based), starting at Offset of that disk's file,
// Size bytes, Count entries.
struct DirectoryPlace {
  std::uint32_t Disk = 0;
  std::uint64_t Offset = 0;
  std::uint64_t Size = 0;
  std::uint64_t Count = 0;
};

// The records that follow the directory on its disk: zip64 end record and locator when needed,
// then the end record (no comment). The locator records the zip64 end record's position in that
// disk's file, Offset + Size.
Bytes EncodeDirectoryEnd(const DirectoryPlace& place);

// The central directory of the records, and the records that follow it, for a directory that
// begins at offset on disk (the volume number of the disk that holds it).
Bytes EncodeCentralDirectory(const std::vector<CentralRecord>& records, std::uint64_t offset,
                             std::uint32_t disk);
