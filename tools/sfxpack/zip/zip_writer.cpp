#include "zip/zip_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "archive/zip_signatures.h"
#include "extract/aes_entry.h"
#include "extract/aes_seam.h"
#include "extract/crypt.h"
#include "text/entry_names.h"
#include "base/failure.h"
#include "zip/lzma_encoding.h"

namespace {
constexpr std::uint16_t MadeByUnix = 3 << 8;
constexpr std::uint16_t ZipVersion10 = 10;
constexpr std::uint32_t FolderAttribute = 0x10, ReadOnlyAttribute = 0x01;
constexpr std::size_t CopyChunk = 1 << 20;
constexpr std::uint16_t ZipVersionAes = 51, ZipVersionLzma = 63;
// AE-2: the CRC is not recorded, so that it tells nothing about the plain data; the
// authentication code covers them instead.
constexpr std::uint16_t AesVendorVersion = 2;

// How the data are encrypted on their way out: in place, in file order.
using DataCipher = std::function<void(std::uint8_t*, std::size_t)>;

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

void Encrypt(std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t plain = bytes[i];
    bytes[i] = plain ^ DecryptByte();
    UpdateKeys(plain);
  }
}

// The data goes out in pieces, encrypted on the way when there is a cipher.
void WriteData(RecordSink& sink, const SourceItem& item, const PackedData& data, const DataCipher& cipher) {
  if (data.Descriptor < 0) {
    if (!cipher) {
      sink.Write(data.Data.data(), data.Data.size());
      return;
    }
    Bytes copy = data.Data;
    cipher(copy.data(), copy.size());
    sink.Write(copy.data(), copy.size());
    return;
  }
  Bytes buffer(CopyChunk);
  for (std::uint64_t left = data.CompressedSize; left > 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, CopyChunk));
    const ssize_t got = ::read(data.Descriptor, buffer.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw InputError("cannot read back the data of " + item.Path);
    if (cipher) cipher(buffer.data(), static_cast<std::size_t>(got));
    sink.Write(buffer.data(), static_cast<std::size_t>(got));
    left -= static_cast<std::uint64_t>(got);
  }
}

// The traditional cipher's header (random bytes and the CRC's high byte, encrypted), which
// starts the keys for the data behind it.
Bytes StartTraditional(const std::string& password, std::uint32_t crc) {
  Bytes header(CipherOverhead(Cipher::ZipCrypto));
  FillRandom(header.data(), header.size() - 1, "the encryption header");
  header.back() = static_cast<std::uint8_t>(crc >> 24);
  InitKeys(password);
  Encrypt(header.data(), header.size());
  return header;
}

// An AES entry's salt, fresh for each entry (a salt used twice would repeat the key stream), and
// its password verifier; the keys are set for the data behind them.
Bytes StartAes(const std::string& password, std::uint8_t strength) {
  const std::uint32_t keySize = AesKeySize(strength), saltSize = AesSaltSize(strength);
  Bytes header(saltSize);
  FillRandom(header.data(), saltSize, "the salt");
  Bytes derived(2 * keySize + AesVerifierSize);
  if (!DerivePbkdf2Sha1(password, header.data(), saltSize, AesKeyIterations, derived.data(),
                        static_cast<std::uint32_t>(derived.size())) ||
      !StartAesKeys(derived.data(), keySize)) {
    throw InputError("libcrypto refused the AES key");
  }
  header.insert(header.end(), derived.end() - AesVerifierSize, derived.end());
  return header;
}

// Encrypts in counter mode and adds the encrypted bytes to the authentication code.
void EncryptAes(std::uint8_t* bytes, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(size - done, CopyChunk));
    if (!ApplyAesKeyStream(bytes + done, n)) throw InputError("libcrypto refused the AES key stream");
    UpdateEntryHmac(bytes + done, n);
    done += n;
  }
}

// The 0x9901 block of an AES entry, in both headers.
Bytes AesField(std::uint8_t strength, std::uint16_t method) {
  Bytes block;
  Append16(block, AesExtraTag);
  Append16(block, 7);
  Append16(block, AesVendorVersion);
  block.push_back('A');
  block.push_back('E');
  block.push_back(strength);
  Append16(block, method);
  return block;
}
}  // namespace

CentralRecord WriteEntry(RecordSink& sink, const SourceItem& item, const PackedData& data,
                         const std::optional<std::string>& password, Cipher cipher) {
  const bool encrypt = password.has_value() && !item.Folder;
  const bool aes = encrypt && cipher != Cipher::ZipCrypto;
  const std::uint8_t strength = cipher == Cipher::Aes128 ? 1 : 3;
  CentralRecord record;
  CentralFileHeader& header = record.Header;
  record.Name = item.Name;
  record.UncompressedSize = data.UncompressedSize;
  record.CompressedSize = data.CompressedSize + (encrypt ? CipherOverhead(cipher) : 0);
  const bool zip64 = record.UncompressedSize >= AllOnes32 || record.CompressedSize >= AllOnes32;
  const bool lzma = data.Method == LzmaMethod;
  header.VersionNeeded = lzma ? ZipVersionLzma
                         : aes ? ZipVersionAes
                         : zip64 ? ZipVersion45
                         : data.Method == 8 || encrypt ? ZipVersion20 : ZipVersion10;
  header.VersionMadeBy = MadeByUnix | std::max<std::uint16_t>(zip64 ? ZipVersion45 : ZipVersion20, header.VersionNeeded);
  header.Flags = static_cast<std::uint16_t>((IsNonAscii(item.Name) ? EntryUtf8Name : 0) | (encrypt ? EntryEncrypted : 0) |
                                            (lzma ? EntryLzmaEndMarker : 0));
  header.Method = aes ? MethodAes : data.Method;
  DosTimeOf(item.ModifiedSeconds, item.UtcDosTime, header.DosTime, header.DosDate);
  header.Crc32 = aes ? 0 : data.Crc32;
  header.ExternalAttributes = (item.Mode & 0xFFFF) << 16 | (item.Folder ? FolderAttribute : 0) |
                              ((item.Mode & 0200) == 0 ? ReadOnlyAttribute : 0);
  record.Extra = NtfsTimes(item);
  const Bytes aesField = aes ? AesField(strength, data.Method) : Bytes();
  record.Extra.insert(record.Extra.end(), aesField.begin(), aesField.end());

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
  localExtra.insert(localExtra.end(), aesField.begin(), aesField.end());
  local.NameLength = static_cast<std::uint16_t>(item.Name.size());
  local.ExtraLength = static_cast<std::uint16_t>(localExtra.size());

  const RecordPlace place = sink.Next();
  record.DiskNumberStart = place.Disk;
  record.LocalHeaderOffset = place.Offset;
  sink.Write(&local, sizeof local);
  sink.Write(item.Name.data(), item.Name.size());
  sink.Write(localExtra.data(), localExtra.size());
  if (!encrypt) {
    WriteData(sink, item, data, nullptr);
    return record;
  }
  const Bytes start = aes ? StartAes(*password, strength) : StartTraditional(*password, data.Crc32);
  sink.Write(start.data(), start.size());
  WriteData(sink, item, data, aes ? DataCipher(EncryptAes) : DataCipher(Encrypt));
  if (aes) {
    std::uint8_t code[HmacSha1Size];
    if (!FinishEntryHmac(code)) throw InputError("libcrypto refused the authentication code");
    sink.Write(code, AesCodeSize);
  }
  return record;
}
