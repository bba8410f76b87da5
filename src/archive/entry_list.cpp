#include "archive/entry_list.h"

#include <cstddef>
#include <cstring>

#include "archive/archive_location.h"
#include "extract/crc32.h"
#include "startup/file_access.h"
#include "startup/little_endian.h"
#include "strings/FWSFXStrings19.h"
#include "strings/code_pages.h"
#include "strings/message_ids.h"

ArchiveEntry* Entries = nullptr;
std::int32_t EntryCount = 0;
std::uint8_t* ScratchBuffer = nullptr;
std::int32_t ScratchSize = 0;

namespace {
constexpr unsigned HostUnix = 3;
constexpr unsigned HostMacOs = 19;

// Takes a zip64 replacement of width bytes from the block, or ends the program.
std::uint64_t TakeZip64Value(const std::uint8_t*& cursor, std::int32_t& remaining, int width) {
  if (remaining < width) FatalReadingArchive();
  const std::uint64_t value = width == 8 ? LittleU64(cursor) : LittleU32(cursor);
  // Moving past the value lets successive calls take the block's fields one after another.
  cursor += width;
  remaining -= width;
  return value;
}

// The CRC-32 of the raw name, as a Unicode path block records it.
std::uint32_t NameCrc(const char* name, std::uint16_t length) {
  // CRC-32 starts from all ones and is inverted at the end; without both steps it would not match
  // the stored value.
  std::uint32_t crc = 0xFFFFFFFF;
  UpdateCrc(name, length, crc);
  return crc ^ 0xFFFFFFFF;
}

void TakeNtfsTimes(ArchiveEntry& entry, const std::uint8_t* extra, std::int32_t length) {
  const std::uint8_t* cursor = extra;
  std::int32_t remaining = length;
  if (!FindExtraBlock(cursor, remaining, NtfsExtraTag) || remaining < 32) return;
  cursor += 4;  // reserved
  remaining -= 4;
  if (!FindExtraBlock(cursor, remaining, 0x0001) || remaining < 24) return;
  entry.NtfsModified = LittleU64(cursor);
  entry.NtfsAccessed = LittleU64(cursor + 8);
  entry.NtfsCreated = LittleU64(cursor + 16);
}

// An AES entry's field (vendor version, vendor id, strength, actual method: 7 bytes) is copied
// as it is into the entry's fields of the same order. One that this program does not read (not
// AE-1 or AE-2, another vendor than "AE", a strength other than 1 to 3), or none, leaves the
// entry no strength: it is refused at extraction.
static_assert(offsetof(ArchiveEntry, ActualMethod) + 2 - offsetof(ArchiveEntry, AesVersion) ==
              AesFieldSize);
void TakeAesField(ArchiveEntry& entry, const std::uint8_t* extra, std::int32_t length) {
  const std::uint8_t* cursor = extra;
  std::int32_t remaining = length;
  if (!FindExtraBlock(cursor, remaining, AesExtraTag) || remaining < AesFieldSize) return;
  std::memcpy(&entry.AesVersion, cursor, AesFieldSize);
  if (entry.AesVersion - 1u >= 2u || entry.AesVendor != AesVendorId || entry.AesStrength - 1u >= 3u)
    entry.AesStrength = 0;
}
}  // namespace

std::uint8_t* GrowScratch(std::int32_t n) {
  if (ScratchBuffer != nullptr && ScratchSize > 0 && n <= ScratchSize) return ScratchBuffer;
  FreeBlock(ScratchBuffer);
  ScratchBuffer = nullptr;
  ScratchSize = 0;
  if (n <= 0) return nullptr;
  const std::int32_t size = (n | 1023) + 1;
  ScratchBuffer = static_cast<std::uint8_t*>(AllocateBlock(static_cast<std::size_t>(size)));
  if (ScratchBuffer == nullptr) FatalNoMemory();
  ScratchSize = size;
  return ScratchBuffer;
}

std::int32_t GrownEntryRoom(std::int32_t count) {
  if (count == 0) return 64;
  // The capacity is not stored anywhere: a power of two from 64 on means full. 128 records give
  // 256, 100 give 0. This holds only while EntryCount rises one at a time.
  return count >= 64 && (count & (count - 1)) == 0 ? 2 * count : 0;
}

std::int32_t AppendEntry(const ArchiveEntry& record) {
  if (const std::int32_t room = GrownEntryRoom(EntryCount)) {
    ArchiveEntry* grown = static_cast<ArchiveEntry*>(
        AllocateBlock(static_cast<std::size_t>(room) * sizeof(ArchiveEntry)));
    if (grown == nullptr) FatalNoMemory();
    if (EntryCount > 0) std::memcpy(grown, Entries, EntryCount * sizeof(ArchiveEntry));
    FreeBlock(Entries);
    Entries = grown;
  }
  Entries[EntryCount] = record;
  return EntryCount++;
}

void ReleaseEntryList() {
  FreeBlock(Entries);
  Entries = nullptr;
  // With the count at zero the next AppendEntry allocates afresh instead of writing through the
  // null pointer.
  EntryCount = 0;
  FreeBlock(ScratchBuffer);
  ScratchBuffer = nullptr;
  ScratchSize = 0;
}

void CopyCentralHeader(const CentralFileHeader& header, ArchiveEntry& entry) {
  entry.Signature = header.Signature;
  entry.VersionMadeBy = header.VersionMadeBy;
  entry.VersionNeeded = header.VersionNeeded;
  entry.Flags = header.Flags;
  entry.Method = header.Method;
  entry.DosTime = header.DosTime;
  entry.DosDate = header.DosDate;
  entry.Crc32 = header.Crc32;
  entry.CompressedSize = header.CompressedSize;
  entry.UncompressedSize = header.UncompressedSize;
  entry.NameLength = header.NameLength;
  entry.ExtraLength = header.ExtraLength;
  entry.CommentLength = header.CommentLength;
  entry.DiskNumberStart = header.DiskNumberStart;
  entry.InternalAttributes = header.InternalAttributes;
  entry.ExternalAttributes = header.ExternalAttributes;
  entry.LocalHeaderOffset = header.LocalHeaderOffset;
  entry.NtfsModified = entry.NtfsAccessed = entry.NtfsCreated = 0;
  entry.AesVersion = entry.AesVendor = entry.ActualMethod = 0;
  entry.AesStrength = 0;

  const std::int32_t length =
      header.ExtraLength < ExtraFieldReadLimit ? header.ExtraLength : ExtraFieldReadLimit;
  if (length > 0) TakeNtfsTimes(entry, ScratchBuffer, length);
  if (length > 0 && header.Method == MethodAes) TakeAesField(entry, ScratchBuffer, length);

  // A header of version 4.5 or later that defers a value to the zip64 block without having one
  // is damaged, also when it has no extra field at all. An older header's all-ones value is its
  // own, unless a zip64 block says otherwise (Info-ZIP marks folders that way, version 1.0).
  const bool marked = header.UncompressedSize == AllOnes32 || header.CompressedSize == AllOnes32 ||
                      header.LocalHeaderOffset == AllOnes32 || header.DiskNumberStart == AllOnes16;
  if (!marked) return;
  const std::uint8_t* cursor = ScratchBuffer;
  std::int32_t remaining = length;
  if (!FindExtraBlock(cursor, remaining, Zip64ExtraTag)) {
    if (header.VersionNeeded < 45) return;
    FatalReadingArchive();
  }
  if (header.UncompressedSize == AllOnes32)
    entry.UncompressedSize = TakeZip64Value(cursor, remaining, 8);
  if (header.CompressedSize == AllOnes32)
    entry.CompressedSize = TakeZip64Value(cursor, remaining, 8);
  if (header.LocalHeaderOffset == AllOnes32)
    entry.LocalHeaderOffset = TakeZip64Value(cursor, remaining, 8);
  if (header.DiskNumberStart == AllOnes16)
    entry.DiskNumberStart = static_cast<std::uint16_t>(TakeZip64Value(cursor, remaining, 4));
}

std::string EntryName(const ArchiveEntry& entry, const char* rawName, bool* valid) {
  const char* source = rawName;
  int length = entry.NameLength;
  unsigned codePage = 0;

  const std::uint8_t* cursor = ScratchBuffer;
  std::int32_t remaining =
      entry.ExtraLength < ExtraFieldReadLimit ? entry.ExtraLength : ExtraFieldReadLimit;
  if (entry.ExtraLength > 0 && (entry.VersionMadeBy & 0xFF) >= 20 &&
      FindExtraBlock(cursor, remaining, UnicodePathExtraTag) && remaining > 5 && cursor[0] == 1 &&
      NameCrc(rawName, entry.NameLength) == LittleU32(cursor + 1)) {
    source = reinterpret_cast<const char*>(cursor + 5);
    length = remaining - 5;
    codePage = CodePageUtf8;
  } else {
    const unsigned host = entry.VersionMadeBy >> 8;
    // Unix and macOS writers store UTF-8 names without saying so.
    if ((entry.Flags & EntryUtf8Name) ||
        ((host == HostUnix || host == HostMacOs) && IsNonAsciiUtf8(rawName, length)))
      codePage = CodePageUtf8;
    else if (host == 0 || host == 6 || (host == 11 && (entry.VersionMadeBy & 0xFF) == 50))
      codePage = LegacyOemCodePage();
    else
      codePage = LegacyAnsiCodePage();
  }

  bool lossy = false;
  std::string name = ToAnsi(codePage, source, length, true, &lossy);
  *valid = !lossy && !name.empty();
  for (char& c : name) {
    if (c == '/') c = '\\';
    if (c == '?') *valid = false;
  }
  return name;
}
