#include "zip/central_record.h"

#include <bit>
#include <cstring>

#include "archive/zip_signatures.h"
#include "base/failure.h"

static_assert(std::endian::native == std::endian::little, "records are copied as they lie");

namespace {
template <typename Record>
void AppendRecord(Bytes& bytes, const Record& record) {
  const std::size_t at = bytes.size();
  bytes.resize(at + sizeof record);
  std::memcpy(bytes.data() + at, &record, sizeof record);
}

std::uint16_t Length16(std::size_t size, const char* what) {
  if (size > 0xFFFF) throw InputError(std::string(what) + " is longer than 65,535 bytes");
  return static_cast<std::uint16_t>(size);
}
}  // namespace

void AppendCentralHeader(Bytes& directory, const CentralRecord& record) {
  CentralFileHeader header = record.Header;
  header.Signature = CentralHeaderSignature;
  Bytes zip64;
  // The zip64 values stand in this fixed order, each only where its field holds the marker.
  const auto field32 = [&zip64](std::uint64_t value) -> std::uint32_t {
    if (value < AllOnes32) return static_cast<std::uint32_t>(value);
    Append64(zip64, value);
    return AllOnes32;
  };
  header.UncompressedSize = field32(record.UncompressedSize);
  header.CompressedSize = field32(record.CompressedSize);
  header.LocalHeaderOffset = field32(record.LocalHeaderOffset);
  header.DiskNumberStart = static_cast<std::uint16_t>(record.DiskNumberStart);
  if (record.DiskNumberStart >= AllOnes16) {
    header.DiskNumberStart = AllOnes16;
    Append32(zip64, record.DiskNumberStart);
  }
  Bytes extra;
  if (!zip64.empty()) {
    Append16(extra, Zip64ExtraTag);
    Append16(extra, static_cast<std::uint16_t>(zip64.size()));
    extra.insert(extra.end(), zip64.begin(), zip64.end());
    if (header.VersionNeeded < ZipVersion45) header.VersionNeeded = ZipVersion45;
  }
  extra.insert(extra.end(), record.Extra.begin(), record.Extra.end());
  header.NameLength = Length16(record.Name.size(), "an entry name");
  header.ExtraLength = Length16(extra.size(), "an entry's extra field");
  header.CommentLength = Length16(record.Comment.size(), "an entry comment");
  AppendRecord(directory, header);
  directory.insert(directory.end(), record.Name.begin(), record.Name.end());
  directory.insert(directory.end(), extra.begin(), extra.end());
  directory.insert(directory.end(), record.Comment.begin(), record.Comment.end());
}

Bytes EncodeDirectoryEnd(const DirectoryPlace& place) {
  Bytes bytes;
  const bool zip64 = place.Count >= AllOnes16 || place.Size >= AllOnes32 ||
                     place.Offset >= AllOnes32 || place.Disk >= AllOnes16;
  if (zip64) {
    Zip64EndRecord record{};
    record.Signature = Zip64EndRecordSignature;
    record.RecordSize = sizeof record - 12;
    record.VersionMadeBy = ZipVersion45;
    record.VersionNeeded = ZipVersion45;
    record.ThisDisk = place.Disk;
    record.DirectoryDisk = place.Disk;
    record.EntriesOnDisk = place.Count;
    record.TotalEntries = place.Count;
    record.DirectorySize = place.Size;
    record.DirectoryOffset = place.Offset;
    AppendRecord(bytes, record);
    const Zip64Locator locator{Zip64LocatorSignature, place.Disk, place.Offset + place.Size,
                               place.Disk + 1};
    AppendRecord(bytes, locator);
  }
  const auto clamp16 = [](std::uint64_t value) {
    return static_cast<std::uint16_t>(value < AllOnes16 ? value : AllOnes16);
  };
  const auto clamp32 = [](std::uint64_t value) {
    return static_cast<std::uint32_t>(value < AllOnes32 ? value : AllOnes32);
  };
  const EndRecord end{EndRecordSignature,  clamp16(place.Disk),  clamp16(place.Disk),
                      clamp16(place.Count), clamp16(place.Count), clamp32(place.Size),
                      clamp32(place.Offset), 0};
  AppendRecord(bytes, end);
  return bytes;
}

Bytes EncodeCentralDirectory(const std::vector<CentralRecord>& records, std::uint64_t offset,
                             std::uint32_t disk) {
  Bytes directory;
  for (const CentralRecord& record : records) AppendCentralHeader(directory, record);
  DirectoryPlace place;
  place.Disk = disk;
  place.Offset = offset;
  place.Size = directory.size();
  place.Count = records.size();
  const Bytes end = EncodeDirectoryEnd(place);
  directory.insert(directory.end(), end.begin(), end.end());
  return directory;
}
