#include "zip/zip_writer.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/zip_signatures.h"
#include "extract/crypt.h"
#include "text/entry_names.h"
#include "base/failure.h"
#include "zip/lzma_encoding.h"

namespace {
constexpr std::uint16_t MadeByUnix = 3 << 8;
constexpr std::uint16_t ZipVersion10 = 10, ZipVersion63 = 63;
constexpr std::uint32_t FolderAttribute = 0x10, ReadOnlyAttribute = 0x01;
constexpr std::size_t CopyChunk = 1 << 20;

Bytes NtfsTimes(const SourceItem& item) {
  Bytes block;
  Append16(block, NtfsExtraTag);
  Append16(block, 32);
  Append32(block, 0);  // reserved
  Append16(block, 1);  // attribute 1: the three times
  Append16(block, 24);
  // The access time is the modification time: what a read does to it would make runs differ.
  for (const std::uint64_t time : {item.ModifiedFileTime, item.ModifiedFileTime, item.CreatedFileTime})
    Append64(block, time);
  return block;
}

void RandomBytes(std::uint8_t* into, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::getrandom(into, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw InputError(std::string("no random bytes for the encryption header: ") + std::strerror(errno));
    into += got;
    size -= static_cast<std::size_t>(got);
  }
}

void Encrypt(std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t plain = bytes[i];
    bytes[i] = plain ^ DecryptByte();
    UpdateKeys(plain);
  }
}

// The data goes out in pieces, encrypted on the way when the keys are set.
void WriteData(RecordSink& sink, const SourceItem& item, const PackedData& data, bool encrypt) {
  if (data.Descriptor < 0) {
    if (!encrypt) {
      sink.Write(data.Data.data(), data.Data.size());
      return;
    }
    Bytes copy = data.Data;
    Encrypt(copy.data(), copy.size());
    sink.Write(copy.data(), copy.size());
    return;
  }
  Bytes buffer(CopyChunk);
  for (std::uint64_t left = data.CompressedSize; left > 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, CopyChunk));
    const ssize_t got = ::read(data.Descriptor, buffer.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw InputError("cannot read back the data of " + item.Path);
    if (encrypt) Encrypt(buffer.data(), static_cast<std::size_t>(got));
    sink.Write(buffer.data(), static_cast<std::size_t>(got));
    left -= static_cast<std::uint64_t>(got);
  }
}
}  // namespace

CentralRecord WriteEntry(RecordSink& sink, const SourceItem& item, const PackedData& data,
                         const std::optional<std::string>& password) {
  const bool encrypt = password.has_value() && !item.Folder;
  CentralRecord record;
  CentralFileHeader& header = record.Header;
  record.Name = item.Name;
  record.UncompressedSize = data.UncompressedSize;
  record.CompressedSize = data.CompressedSize + (encrypt ? EncryptionHeaderSize : 0);
  const bool zip64 = record.UncompressedSize >= AllOnes32 || record.CompressedSize >= AllOnes32;
  const bool lzma = data.Method == LzmaMethod;
  header.VersionNeeded = lzma ? ZipVersion63 : zip64 ? ZipVersion45 : data.Method == 8 || encrypt ? ZipVersion20 : ZipVersion10;
  header.VersionMadeBy = MadeByUnix | std::max(header.VersionNeeded, ZipVersion20);
  header.Flags = static_cast<std::uint16_t>((IsNonAscii(item.Name) ? EntryUtf8Name : 0) | (encrypt ? EntryEncrypted : 0) |
                                            (lzma ? EntryLzmaEndMarker : 0));
  header.Method = data.Method;
  DosTimeOf(item.ModifiedSeconds, item.UtcDosTime, header.DosTime, header.DosDate);
  header.Crc32 = data.Crc32;
  header.ExternalAttributes = (item.Mode & 0xFFFF) << 16 | (item.Folder ? FolderAttribute : 0) |
                              ((item.Mode & 0200) == 0 ? ReadOnlyAttribute : 0);
  record.Extra = NtfsTimes(item);

  LocalFileHeader local{};
  local.Signature = LocalHeaderSignature;
  local.VersionNeeded = header.VersionNeeded;
  local.Flags = header.Flags;
  local.Method = header.Method;
  local.DosTime = header.DosTime;
  local.DosDate = header.DosDate;
  local.Crc32 = header.Crc32;
  Bytes localExtra;
  if (zip64) {
    local.CompressedSize = local.UncompressedSize = AllOnes32;
    Append16(localExtra, Zip64ExtraTag);
    Append16(localExtra, 16);
    for (const std::uint64_t size : {record.UncompressedSize, record.CompressedSize}) Append64(localExtra, size);
  } else {
    local.CompressedSize = static_cast<std::uint32_t>(record.CompressedSize);
    local.UncompressedSize = static_cast<std::uint32_t>(record.UncompressedSize);
  }
  local.NameLength = static_cast<std::uint16_t>(item.Name.size());
  local.ExtraLength = static_cast<std::uint16_t>(localExtra.size());

  const RecordPlace place = sink.Next();
  record.DiskNumberStart = place.Disk;
  record.LocalHeaderOffset = place.Offset;
  sink.Write(&local, sizeof local);
  sink.Write(item.Name.data(), item.Name.size());
  sink.Write(localExtra.data(), localExtra.size());
  if (encrypt) {
    std::uint8_t cipherHeader[EncryptionHeaderSize];
    RandomBytes(cipherHeader, sizeof cipherHeader - 1);
    cipherHeader[EncryptionHeaderSize - 1] = static_cast<std::uint8_t>(data.Crc32 >> 24);
    InitKeys(*password);
    Encrypt(cipherHeader, sizeof cipherHeader);
    sink.Write(cipherHeader, sizeof cipherHeader);
  }
  WriteData(sink, item, data, encrypt);
  return record;
}
