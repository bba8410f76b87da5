#include <cstring>

#include "archive/archive_location.h"
#include "archive/zip64_end_record.h"
#include "archive/zip_signatures.h"
#include "startup/file_access.h"
#include "startup/little_endian.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

std::int64_t ArchiveBase = 0;

namespace {
// The size of the open file; combined files of 4 GiB or more are refused as damaged.
std::uint32_t ArchiveSize32() {
  const std::int64_t size = ArchiveFileSize();
  if (size < 0 || size > static_cast<std::int64_t>(0xFFFFFFFFu)) FatalArchiveCorrupted();
  return static_cast<std::uint32_t>(size);
}

// Whether the end record leaves a value to the zip64 end record (holds an all-ones marker).
bool NeedsZip64(const EndRecord& end) {
  return end.ThisDisk == AllOnes16 || end.DirectoryDisk == AllOnes16 ||
         end.EntriesOnDisk == AllOnes16 || end.TotalEntries == AllOnes16 ||
         end.DirectorySize == AllOnes32 || end.DirectoryOffset == AllOnes32;
}
}  // namespace

std::uint32_t FindEndRecord() {
  const std::uint32_t size = ArchiveSize32();
  std::uint32_t n = size >= ArchiveStart ? size - ArchiveStart : 0;
  if (n > LongestEndRecord) n = LongestEndRecord;
  if (n < 23) FatalArchiveCorrupted();

  std::uint8_t* tail = static_cast<std::uint8_t*>(AllocateBlock(n));
  if (tail == nullptr) FatalNoMemory();
  const std::int64_t back = SeekArchive(SeekFrom::Current, 0);
  const std::uint32_t tailStart = size - n;
  SeekArchive(SeekFrom::Begin, tailStart);
  const std::int32_t got = ReadArchive(tail, static_cast<std::int32_t>(n));
  SeekArchive(SeekFrom::Begin, back);
  if (got != static_cast<std::int32_t>(n)) {
    FreeBlock(tail);
    FatalArchiveCorrupted();
  }

  const std::uint32_t fileSize = ArchiveSize32();
  std::int64_t found = -1;
  for (std::uint32_t i = 0; i + 22 <= n; ++i) {
    const std::uint32_t recordEnd = tailStart + i + 22;  // at most size, so in 32 bits
    if (LittleU32(tail + i) == EndRecordSignature && recordEnd <= fileSize &&
        LittleU16(tail + i + 20) == fileSize - recordEnd) {
      found = tailStart + i;
      break;
    }
  }
  FreeBlock(tail);
  if (found < 0) FatalArchiveCorrupted();
  return static_cast<std::uint32_t>(found);
}

bool FetchZip64EndRecord(std::uint32_t endPosition, Zip64EndRecord& record,
                         std::uint32_t* zip64Position, bool demanded) {
  // The zip64 end record that ends at the locator, and the locator, are read at once.
  struct {
    Zip64EndRecord InFront;
    Zip64Locator Locator;
  } tail;
  static_assert(sizeof tail == sizeof(Zip64EndRecord) + sizeof(Zip64Locator));
  if (endPosition < sizeof tail) return false;  // no room for both
  const std::uint32_t tailPosition = endPosition - sizeof tail;
  SeekArchive(SeekFrom::Begin, tailPosition);
  if (ReadArchive(&tail, sizeof tail) != static_cast<std::int32_t>(sizeof tail)) FatalReadingArchive();
  if (tail.Locator.Signature != Zip64LocatorSignature) return false;
  // Without a demand the locator may be stray bytes (the end of an entry's name, say); it only
  // counts when it leads to a zip64 end record. The file is smaller than 4 GiB (ArchiveSize32),
  // and so is every position a record can have; such a position is always reached.
  const std::uint64_t recorded = tail.Locator.Zip64EndOffset;
  const Zip64EndRecord* found = FindZip64EndRecord(record, &tail.InFront, [recorded](Zip64EndRecord& read) {
    if (recorded >> 32) return false;
    SeekArchive(SeekFrom::Begin, static_cast<std::int64_t>(recorded));
    return ReadArchive(&read, sizeof read) == static_cast<std::int32_t>(sizeof read);
  });
  if (found == nullptr) {
    if (demanded) FatalReadingArchive();
    return false;
  }
  if (found == &record) {
    *zip64Position = static_cast<std::uint32_t>(recorded);
  } else {
    record = tail.InFront;
    *zip64Position = tailPosition;
  }
  return true;
}

void LocateCentralDirectory(EndRecord& end, std::uint32_t& entryCount) {
  const std::uint32_t endPosition = FindEndRecord();
  SeekArchive(SeekFrom::Begin, endPosition);
  ReadArchiveExact(&end, sizeof end);

  // The zip64 records are read whenever a locator in front of the end record leads to them, also
  // when the end record holds no all-ones marker: some writers (Info-ZIP reading from a pipe)
  // write both, and the directory then ends where the zip64 end record begins.
  Zip64EndRecord zip64;  // read only when FetchZip64EndRecord filled it
  std::uint32_t zip64Position = 0;
  const bool haveZip64 = FetchZip64EndRecord(endPosition, zip64, &zip64Position, NeedsZip64(end));

  std::uint64_t size = end.DirectorySize;
  std::uint64_t offset = end.DirectoryOffset;
  std::uint32_t count = end.TotalEntries;  // of a zip64 count only the low 32 bits are used
  if (haveZip64) {
    if (end.DirectorySize == AllOnes32) size = zip64.DirectorySize;
    if (end.DirectoryOffset == AllOnes32) offset = zip64.DirectoryOffset;
    if (end.TotalEntries == AllOnes16) count = static_cast<std::uint32_t>(zip64.TotalEntries);
    // Zip64 writers mark the disk number too; the caller tells a volume set by it.
    if (end.ThisDisk == AllOnes16) end.ThisDisk = static_cast<std::uint16_t>(zip64.ThisDisk);
  }
  entryCount = count;

  // The directory ends where the zip64 end record (or the end record) begins. Zip64 sizes may be
  // any 64-bit value: the base is taken modulo 2^64, and a directory larger than the room in
  // front of its end is refused before anything is subtracted (and the position left, below
  // 4 GiB, is always reached).
  const std::uint32_t directoryEnd = haveZip64 ? zip64Position : endPosition;
  std::uint64_t base = endPosition - size - offset;
  if (haveZip64) base -= zip64.RecordSize + 12 + sizeof(Zip64Locator);
  ArchiveBase = static_cast<std::int64_t>(base);
  if (size > directoryEnd) FatalArchiveCorrupted();
  SeekArchive(SeekFrom::Begin, directoryEnd - static_cast<std::uint32_t>(size));
}

bool FindExtraBlock(const std::uint8_t*& cursor, std::int32_t& remaining, std::uint16_t tag) {
  while (remaining > 6) {
    const std::uint16_t blockTag = LittleU16(cursor);
    const std::uint16_t blockSize = LittleU16(cursor + 2);
    remaining -= 4;
    if (blockTag == tag) {
      if (blockSize <= remaining) {
        cursor += 4;
        remaining = blockSize;
        return true;
      }
      remaining = -1;
      return false;
    }
    remaining -= blockSize;
    cursor += blockSize + 4;
  }
  remaining = 0;
  return false;
}
