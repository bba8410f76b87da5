// The zip records as the program reads them: little-endian, laid out as the zip format defines
// them. Signatures are compared with the values in zip_signatures.h, made at start-up.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct EndRecord {  // end of central directory record; the archive comment follows
  std::uint32_t Signature;
  std::uint16_t ThisDisk;
  std::uint16_t DirectoryDisk;
  std::uint16_t EntriesOnDisk;
  std::uint16_t TotalEntries;
  std::uint32_t DirectorySize;
  std::uint32_t DirectoryOffset;
  std::uint16_t CommentLength;
};

struct Zip64Locator {  // directly in front of the end record
  std::uint32_t Signature;
  std::uint32_t Zip64EndDisk;
  std::uint64_t Zip64EndOffset;  // counted like the zip's other offsets (FindZip64EndRecord)
  std::uint32_t TotalDisks;
};

struct Zip64EndRecord {  // the first 56 bytes; the record is RecordSize + 12 bytes long
  std::uint32_t Signature;
  std::uint64_t RecordSize;
  std::uint16_t VersionMadeBy;
  std::uint16_t VersionNeeded;
  std::uint32_t ThisDisk;
  std::uint32_t DirectoryDisk;
  std::uint64_t EntriesOnDisk;
  std::uint64_t TotalEntries;
  std::uint64_t DirectorySize;
  std::uint64_t DirectoryOffset;
};

struct CentralFileHeader {  // name, extra field and comment follow
  std::uint32_t Signature;
  std::uint16_t VersionMadeBy;
  std::uint16_t VersionNeeded;
  std::uint16_t Flags;
  std::uint16_t Method;
  std::uint16_t DosTime;
  std::uint16_t DosDate;
  std::uint32_t Crc32;
  std::uint32_t CompressedSize;
  std::uint32_t UncompressedSize;
  std::uint16_t NameLength;
  std::uint16_t ExtraLength;
  std::uint16_t CommentLength;
  std::uint16_t DiskNumberStart;
  std::uint16_t InternalAttributes;
  std::uint32_t ExternalAttributes;
  std::uint32_t LocalHeaderOffset;
};

struct LocalFileHeader {  // its own name and extra field follow, then the entry's data
  std::uint32_t Signature;
  std::uint16_t VersionNeeded;
  std::uint16_t Flags;
  std::uint16_t Method;
  std::uint16_t DosTime;
  std::uint16_t DosDate;
  std::uint32_t Crc32;
  std::uint32_t CompressedSize;
  std::uint32_t UncompressedSize;
  std::uint16_t NameLength;
  std::uint16_t ExtraLength;
};
#pragma pack(pop)

static_assert(sizeof(EndRecord) == 22);
static_assert(sizeof(Zip64Locator) == 20);
static_assert(sizeof(Zip64EndRecord) == 56);
static_assert(sizeof(CentralFileHeader) == 46);
static_assert(sizeof(LocalFileHeader) == 30);

constexpr std::uint16_t AllOnes16 = 0xFFFF;
constexpr std::uint32_t AllOnes32 = 0xFFFFFFFF;

// Extra-field tags the program knows.
constexpr std::uint16_t Zip64ExtraTag = 0x0001;
constexpr std::uint16_t NtfsExtraTag = 0x000A;
constexpr std::uint16_t UnicodePathExtraTag = 0x7075;
constexpr std::uint16_t AesExtraTag = 0x9901;
constexpr std::int32_t AesFieldSize = 7;
constexpr std::uint16_t AesVendorId = 'A' | 'E' << 8;  // "AE" as a little-endian u16

// The method of an AES entry in both headers; its 0x9901 field names the method of its data.
constexpr std::uint16_t MethodAes = 99;
