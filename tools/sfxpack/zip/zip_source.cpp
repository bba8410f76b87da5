#include "zip/zip_source.h"

#include <cstring>

#include "archive/zip_signatures.h"
#include "base/failure.h"

namespace {
constexpr std::size_t CentralSize = sizeof(CentralFileHeader), LocalSize = sizeof(LocalFileHeader);

// Splits the extra field into its zip64 block's data and the other blocks.
void SplitExtra(const Bytes& zip, std::size_t at, std::size_t length, Bytes& zip64, Bytes& rest) {
  const std::size_t end = at + length;
  while (end - at >= 4) {
    const std::uint16_t tag = Get16(zip, at), size = Get16(zip, at + 2);
    if (size > end - at - 4) break;
    const auto first = zip.begin() + static_cast<std::ptrdiff_t>(at);
    if (tag == Zip64ExtraTag) zip64.assign(first + 4, first + 4 + size);
    else rest.insert(rest.end(), first, first + 4 + size);
    at += 4 + size;
  }
}

// Takes the next zip64 value of width bytes when the field holds its marker.
template <typename Field>
std::uint64_t Widened(Field field, const Bytes& zip64, std::size_t& used, std::size_t entry) {
  if (field != static_cast<Field>(~Field{0})) return field;
  const std::size_t width = sizeof(Field) == 2 ? 4 : 8;
  if (used > zip64.size() || zip64.size() - used < width) {
    throw InputError("entry " + std::to_string(entry) + " marks a zip64 value it does not hold");
  }
  const std::uint64_t value = width == 8 ? Get64(zip64, used) : Get32(zip64, used);
  used += width;
  return value;
}
}  // namespace

std::vector<SourceEntry> ReadSourceEntries(const Bytes& zip, const ZipLayout& layout) {
  std::vector<SourceEntry> entries;
  std::size_t number = 0;
  for (const CentralHeader& central : layout.Entries) {
    ++number;
    SourceEntry entry{};
    CentralRecord& record = entry.Record;
    std::memcpy(&record.Header, zip.data() + central.At, CentralSize);
    const CentralFileHeader& header = record.Header;
    const std::size_t name = central.At + CentralSize;
    const std::size_t extra = name + header.NameLength;
    const std::size_t comment = extra + header.ExtraLength;
    record.Name.assign(zip.begin() + static_cast<std::ptrdiff_t>(name),
                       zip.begin() + static_cast<std::ptrdiff_t>(extra));
    Bytes zip64;
    SplitExtra(zip, extra, header.ExtraLength, zip64, record.Extra);
    record.Comment.assign(zip.begin() + static_cast<std::ptrdiff_t>(comment),
                          zip.begin() + static_cast<std::ptrdiff_t>(comment + header.CommentLength));
    std::size_t used = 0;
    record.UncompressedSize = Widened(header.UncompressedSize, zip64, used, number);
    record.CompressedSize = Widened(header.CompressedSize, zip64, used, number);
    record.LocalHeaderOffset = Widened(header.LocalHeaderOffset, zip64, used, number);
    record.DiskNumberStart = static_cast<std::uint32_t>(Widened(header.DiskNumberStart, zip64, used, number));

    entry.LocalHeader = static_cast<std::size_t>(static_cast<std::int64_t>(central.LocalOffset) + layout.Base);
    if (zip.size() - entry.LocalHeader < LocalSize) {
      throw InputError("entry " + std::to_string(number) + ": local header runs past the zip");
    }
    entry.LocalLength = LocalSize + Get16(zip, entry.LocalHeader + 26) + Get16(zip, entry.LocalHeader + 28);
    entry.Data = entry.LocalHeader + entry.LocalLength;
    if (entry.Data > zip.size() || zip.size() - entry.Data < record.CompressedSize) {
      throw InputError("entry " + std::to_string(number) + ": data runs past the zip");
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

Bytes EncodeDataDescriptor(const CentralRecord& record, bool zip64Sizes) {
  Bytes bytes;
  Append32(bytes, DataDescriptorSignature);
  Append32(bytes, record.Header.Crc32);
  for (const std::uint64_t size : {record.CompressedSize, record.UncompressedSize}) {
    Append32(bytes, static_cast<std::uint32_t>(size));
    if (zip64Sizes) Append32(bytes, static_cast<std::uint32_t>(size >> 32));
  }
  return bytes;
}

bool LocalHasZip64(const Bytes& zip, const SourceEntry& entry) {
  Bytes zip64, rest;
  const std::size_t extra = entry.LocalHeader + LocalSize + Get16(zip, entry.LocalHeader + 26);
  SplitExtra(zip, extra, Get16(zip, entry.LocalHeader + 28), zip64, rest);
  return !zip64.empty() || Get32(zip, entry.LocalHeader + 18) == AllOnes32;
}

void CopyZipEntries(RecordSink& sink, const Bytes& zip, const ZipLayout& layout, bool spanning,
                    std::vector<CentralRecord>& records) {
  for (SourceEntry& entry : ReadSourceEntries(zip, layout)) {
    CentralRecord& record = entry.Record;
    if (spanning && record.CompressedSize >= AllOnes32) {
      throw InputError(record.Name + ": a compressed size of 4 GiB or more cannot span volumes");
    }
    const RecordPlace place = sink.Next();
    sink.Write(zip.data() + entry.LocalHeader, entry.LocalLength);
    sink.Write(zip.data() + entry.Data, static_cast<std::size_t>(record.CompressedSize));
    // The extractor counts 16 bytes for a descriptor behind the data of a spanned entry:
    // written afresh with its signature, whatever form the source had.
    if (record.Header.Flags & EntryHasDataDescriptor) {
      const Bytes descriptor = EncodeDataDescriptor(record, LocalHasZip64(zip, entry));
      sink.Write(descriptor.data(), descriptor.size());
    }
    record.DiskNumberStart = place.Disk;
    record.LocalHeaderOffset = place.Offset;
    records.push_back(std::move(record));
  }
}
