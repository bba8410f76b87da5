/*
 * Finds the records of a zip held in memory by working from its end towards its front, and throws
 * InputError when they do not fit together. ScanZip locates the end record, lets ReadZip64Records
 * look in front of it, derives the directory's position and Base, and has ReadCentralHeaders check
 * the entries. The steps fill one ZipLayout and rely on fields set by the steps before, so their
 * order matters.
 */
#include "zip/zip_layout.h"

#include <algorithm>
#include <cstring>

#include "archive/zip64_end_record.h"
#include "archive/zip_records.h"
#include "archive/zip_signatures.h"
#include "base/failure.h"

namespace {
// The signatures are the extractor's (archive/zip_signatures.h), raised when sfxpack starts.
constexpr std::size_t EndRecordSize = sizeof(EndRecord), LocatorSize = sizeof(Zip64Locator);
constexpr std::size_t CentralHeaderSize = sizeof(CentralFileHeader);
constexpr std::size_t LongestTail = EndRecordSize + 0xFFFF;

bool SignatureAt(const Bytes& zip, std::size_t at, std::uint32_t signature) {
  // The first test keeps the unsigned subtraction from wrapping, and the second leaves room for
  // the four bytes Get32 reads.
  return at <= zip.size() && zip.size() - at >= 4 && Get32(zip, at) == signature;
}
}  // namespace

std::optional<std::size_t> FindEndRecordEndingAt(const Bytes& bytes, std::size_t end) {
  if (end > bytes.size() || end < EndRecordSize) return std::nullopt;
  // When end is smaller than the longest tail, min makes the search start at 0 instead of
  // wrapping.
  const std::size_t tail = end - std::min(end, LongestTail);
  for (std::size_t at = tail; at + EndRecordSize <= end; ++at) {
    // The signature alone could be chance bytes, so the comment length at offset 20 must also lead
    // exactly to end: with a 5-byte comment the record starts 27 bytes before it.
    if (Get32(bytes, at) == EndRecordSignature && at + EndRecordSize + Get16(bytes, at + 20) == end) {
      return at;
    }
  }
  return std::nullopt;
}

namespace {
// The end record the extractor finds at the end of the zip.
std::size_t FindEndRecord(const Bytes& zip) {
  if (zip.size() < EndRecordSize) throw InputError("zip is too short to hold an end record");
  if (const auto at = FindEndRecordEndingAt(zip, zip.size())) return *at;
  throw InputError("no zip end record at the end of the file (not a zip, truncated, or data "
                   "behind the archive)");
}

// Reads the zip64 end record of the locator in front of the end record, found as the extractor
// finds it; false when there is none.
bool ReadZip64Records(const Bytes& zip, ZipLayout& layout) {
  // Needs layout.EndRecord set and a locator signature already seen in front of it; this also
  // guarantees that the subtraction and the reads stay inside the data.
  layout.Zip64Locator = layout.EndRecord - LocatorSize;
  const std::uint64_t recorded = Get64(zip, layout.Zip64Locator + 8);
  Zip64EndRecord atRecorded, inFront;
  const bool room = layout.Zip64Locator >= sizeof inFront;
  if (room) std::memcpy(&inFront, zip.data() + layout.Zip64Locator - sizeof inFront, sizeof inFront);
  // Two places are offered: the recorded offset, and the bytes directly in front of the locator,
  // where the record lies when data was put before the archive without adjusting its offsets.
  const Zip64EndRecord* found =
      FindZip64EndRecord(atRecorded, room ? &inFront : nullptr, [&](Zip64EndRecord& read) {
        if (recorded > zip.size() || zip.size() - recorded < sizeof read) return false;
        std::memcpy(&read, zip.data() + recorded, sizeof read);
        return true;
      });
  if (found == nullptr) return false;
  // The returned pointer tells which of the two candidates was taken, and so its position.
  const std::size_t at = found == &inFront ? layout.Zip64Locator - sizeof inFront : recorded;
  if (Get32(zip, layout.Zip64Locator + 16) > 1) throw InputError("spanned zip64 archives are not supported");
  layout.Zip64EndRecord = at;
  // RecordSize leaves out the 4-byte signature and its own 8 bytes, hence the 12: a 56-byte record
  // says 44.
  if (at > layout.Zip64Locator || found->RecordSize + 12 != layout.Zip64Locator - at) {
    throw InputError("zip64 end record is not directly in front of its locator");
  }
  return true;
}

// The local header offset of the central header at the position, from its zip64 extra field
// when the header holds the marker.
void ReadLocalOffset(const Bytes& zip, CentralHeader& header) {
  const std::size_t at = header.At;
  if (Get32(zip, at + 42) != 0xFFFFFFFF) {
    header.LocalOffset = Get32(zip, at + 42);
    header.OffsetField = at + 42;
    header.OffsetWidth = 4;
    return;
  }
  // Zip64 values stand in this order, each only where its field holds the marker.
  const std::size_t before = (Get32(zip, at + 24) == 0xFFFFFFFF ? 8 : 0) +
                             (Get32(zip, at + 20) == 0xFFFFFFFF ? 8 : 0);
  // The extra fields begin behind the name. ReadCentralHeaders has already checked that they end
  // inside the directory.
  std::size_t extra = at + CentralHeaderSize + Get16(zip, at + 28);
  const std::size_t extraEnd = extra + Get16(zip, at + 30);
  while (extraEnd - extra >= 4) {
    const std::uint16_t tag = Get16(zip, extra), size = Get16(zip, extra + 2);
    // A field that claims more bytes than are left ends the search, which leads to the error
    // below.
    if (size > extraEnd - extra - 4) break;
    if (tag == Zip64ExtraTag) {
      // With both sizes marked, before is 16: the field must hold at least 24 bytes, and the
      // offset stands 20 bytes behind the field's start.
      if (size < before + 8) break;
      header.OffsetField = extra + 4 + before;
      header.OffsetWidth = 8;
      header.LocalOffset = Get64(zip, header.OffsetField);
      return;
    }
    extra += 4 + size;
  }
  throw InputError("central header at " + std::to_string(at) +
                   " marks a zip64 offset but has no zip64 extra field holding it");
}

// The central file headers of the directory, each checked against the directory's bounds.
void ReadCentralHeaders(const Bytes& zip, std::uint64_t count, ZipLayout& layout) {
  const std::size_t end = layout.CentralDirectory + static_cast<std::size_t>(layout.CentralSize);
  std::size_t at = layout.CentralDirectory;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The position at never passes end, because the length is checked before it is added; so end -
    // at cannot wrap.
    if (end - at < CentralHeaderSize || Get32(zip, at) != CentralHeaderSignature) {
      throw InputError("central directory holds fewer entries than its end record says");
    }
    const std::size_t length =
        CentralHeaderSize + Get16(zip, at + 28) + Get16(zip, at + 30) + Get16(zip, at + 32);
    // Must come before ReadLocalOffset, which reads the extra fields without checking them against
    // the directory.
    if (end - at < length) throw InputError("central file header runs past the directory");
    // 0xFFFF is the marker for a disk number kept in the zip64 field, not a disk of its own.
    if (Get16(zip, at + 34) != 0 && Get16(zip, at + 34) != 0xFFFF) {
      throw InputError("entries on other disks: spanned archives are not supported");
    }
    CentralHeader header{at, 0, 0, 0};
    ReadLocalOffset(zip, header);
    const std::int64_t local = static_cast<std::int64_t>(header.LocalOffset) + layout.Base;
    if (header.LocalOffset > zip.size() || local < 0 ||
        !SignatureAt(zip, static_cast<std::size_t>(local), LocalHeaderSignature)) {
      throw InputError("entry " + std::to_string(i + 1) + " does not point at a local header");
    }
    layout.Entries.push_back(header);
    at += length;
  }
  // Bytes left over mean that the directory holds more than the counted entries.
  if (at != end) throw InputError("central directory size does not match its entries");
}
}  // namespace

ZipLayout ScanZip(const Bytes& zip) {
  ZipLayout layout;
  layout.EndRecord = FindEndRecord(zip);
  const std::size_t e = layout.EndRecord;
  const std::uint16_t disk = Get16(zip, e + 4), centralDisk = Get16(zip, e + 6);
  const std::uint16_t diskEntries = Get16(zip, e + 8), entries = Get16(zip, e + 10);
  const std::uint32_t size = Get32(zip, e + 12), offset = Get32(zip, e + 16);
  // A marker makes the zip64 records compulsory. Without one they may still be present, and the
  // fields of the end record are then used as they stand.
  layout.EndRecordNeedsZip64 = disk == 0xFFFF || centralDisk == 0xFFFF || diskEntries == 0xFFFF ||
                               entries == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF;
  if ((disk != 0 && disk != 0xFFFF) || (centralDisk != 0 && centralDisk != 0xFFFF)) {
    throw InputError("spanned (multi-volume) archives are not supported");
  }
  // A locator that leads to no zip64 end record is stray bytes (the end of an entry's name, say)
  // unless the end record calls for zip64 values, as the extractor takes it.
  const bool locator = e >= LocatorSize && SignatureAt(zip, e - LocatorSize, Zip64LocatorSignature);
  layout.HasZip64 = locator && ReadZip64Records(zip, layout);
  if (layout.EndRecordNeedsZip64 && !layout.HasZip64) {
    throw InputError(locator ? "zip64 locator does not point at a zip64 end record"
                             : "end record calls for zip64 values but no zip64 locator precedes it");
  }
  std::uint64_t count = entries;
  layout.CentralSize = size;
  layout.CentralOffset = offset;
  std::size_t directoryEnd = e;
  if (layout.HasZip64) {
    // The directory ends in front of the zip64 record when there is one, even if no field holds a
    // marker.
    directoryEnd = layout.Zip64EndRecord;
    // A zip64 value replaces only a field that holds its marker.
    if (entries == 0xFFFF) count = Get64(zip, layout.Zip64EndRecord + 32);
    if (size == 0xFFFFFFFF) layout.CentralSize = Get64(zip, layout.Zip64EndRecord + 40);
    if (offset == 0xFFFFFFFF) layout.CentralOffset = Get64(zip, layout.Zip64EndRecord + 48);
  }
  if (layout.CentralSize > directoryEnd) {
    throw InputError("central directory size exceeds the data in front of the end record");
  }
  // The position is counted back from the directory's end, not taken from the recorded offset, so
  // data in front of the archive does no harm. The check above keeps the subtraction from
  // wrapping.
  layout.CentralDirectory = directoryEnd - static_cast<std::size_t>(layout.CentralSize);
  if (layout.CentralOffset > layout.CentralDirectory) {
    throw InputError("central directory offset points beyond the directory's position");
  }
  // A directory found at 5000 but recorded at 1000 gives a Base of 4000, so a local header
  // recorded at 0 is looked for at 4000.
  layout.Base = static_cast<std::int64_t>(layout.CentralDirectory - layout.CentralOffset);
  ReadCentralHeaders(zip, count, layout);
  return layout;
}
