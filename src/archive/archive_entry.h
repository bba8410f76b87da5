// One central-directory entry, copied by value. The name travels beside it as a text.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct ArchiveEntry {
  std::uint32_t Signature;
  std::uint16_t VersionMadeBy;
  std::uint16_t VersionNeeded;
  std::uint16_t Flags;  // bit 0 encrypted, bit 1 LZMA end marker, bit 3 data descriptor, bit 11 UTF-8 name
  std::uint16_t Method;
  std::uint16_t DosTime;
  std::uint16_t DosDate;
  std::uint32_t Crc32;
  std::uint64_t CompressedSize;
  std::uint64_t UncompressedSize;
  std::uint16_t NameLength;
  std::uint16_t ExtraLength;
  std::uint16_t CommentLength;
  std::uint16_t DiskNumberStart;
  std::uint16_t InternalAttributes;
  std::uint32_t ExternalAttributes;
  std::uint64_t LocalHeaderOffset;
  std::uint64_t NtfsModified;
  std::uint64_t NtfsAccessed;
  std::uint64_t NtfsCreated;
};
#pragma pack(pop)

constexpr std::uint16_t EntryEncrypted = 0x0001;
// For LZMA entries: the stream ends with its end marker.
constexpr std::uint16_t EntryLzmaEndMarker = 0x0002;
constexpr std::uint16_t EntryHasDataDescriptor = 0x0008;
constexpr std::uint16_t EntryUtf8Name = 0x0800;
