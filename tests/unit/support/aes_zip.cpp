/*
 * Builds AES-encrypted zip entries in memory for tests. AesEntry derives the keys from password
 * and salt, deflates the plain text if asked, XORs it with a key stream and authenticates the
 * result. The cipher and HMAC come from the program's own AES routines, which keep one running
 * entry between calls, so a started entry is finished before the next one starts. Failures in key
 * derivation or cryptography throw.
 */
#include "support/aes_zip.h"

#include <zlib.h>

#include <stdexcept>

#include "extract/aes_entry.h"
#include "extract/aes_seam.h"

namespace {
const std::uint8_t* Bytes8(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

std::string RawDeflate(const std::string& plain) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  // deflateBound gives room for the worst case, so a single Z_FINISH call can complete the stream.
  std::string out(deflateBound(&stream, plain.size()), '\0');
  stream.next_in = const_cast<Bytef*>(Bytes8(plain));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}
}  // namespace

std::string AesField(std::uint16_t version, std::uint8_t strength, std::uint16_t method, const std::string& vendor) {
  return ExtraBlock(AesExtraTag, LittleEndian(version, 2) + vendor + std::string(1, static_cast<char>(strength)) +
                                     LittleEndian(method, 2));
}

std::string AesKeyStream(const std::string& key, std::size_t size) {
  // Rounds up to whole blocks: 20 bytes need two 16-byte blocks, and the surplus is cut off at the
  // end.
  const std::size_t blocks = (size + AesBlockSize - 1) / AesBlockSize;
  if (!AesAvailable()) throw std::runtime_error("no AES on this system");
  std::string stream(blocks * AesBlockSize, '\0');
  // Each block holds its counter, little-endian and starting at 1, in the low 8 bytes with zeros
  // above; encrypting these blocks gives the key stream.
  for (std::size_t i = 0; i < blocks; ++i) stream.replace(i * AesBlockSize, 8, LittleEndian(i + 1, 8));
  // The HMAC key is arbitrary here, since the code computed with it is discarded.
  if (!StartAesEntry(Bytes8(key), Bytes8(key), static_cast<std::uint32_t>(key.size())) ||
      !EncryptAesBlocks(reinterpret_cast<std::uint8_t*>(stream.data()), static_cast<std::uint32_t>(blocks)))
    throw std::runtime_error("no AES key stream");
  std::uint8_t unused[HmacSha1Size];
  FinishEntryHmac(unused);
  stream.resize(size);
  return stream;
}

BuiltEntry AesEntry(const std::string& name, const std::string& plain, const AesFields& fields) {
  // Strengths 1, 2 and 3 give keys of 16, 24 and 32 bytes; the default salt is half as long.
  const std::uint32_t keySize = 8u + 8u * fields.Strength;
  std::string salt = fields.Salt;
  if (salt.empty())
    for (std::uint32_t i = 0; i < 4u + 4u * fields.Strength; ++i) salt += static_cast<char>(0xA0 + i);
  // Holds the AES key, the HMAC key and two password check bytes: 66 bytes at strength 3.
  std::string derived(2 * keySize + 2, '\0');
  if (!AesAvailable()) throw std::runtime_error("no AES on this system");
  if (!DerivePbkdf2Sha1(fields.Password, Bytes8(salt), static_cast<std::uint32_t>(salt.size()), AesKeyIterations,
                        reinterpret_cast<std::uint8_t*>(derived.data()), static_cast<std::uint32_t>(derived.size())))
    throw std::runtime_error("no key derivation");
  const std::string aesKey = derived.substr(0, keySize), hmacKey = derived.substr(keySize, keySize);
  std::string data = fields.ActualMethod == 8 ? RawDeflate(plain) : plain;
  const std::string stream = AesKeyStream(aesKey, data.size());
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(data[i] ^ stream[i]);
  std::uint8_t code[HmacSha1Size];
  // AesKeyStream ran an entry of its own with another HMAC key, so a new one starts with the
  // derived key. The HMAC covers only the encrypted data, not the salt or check bytes.
  if (!StartAesEntry(Bytes8(aesKey), Bytes8(hmacKey), keySize)) throw std::runtime_error("no HMAC");
  UpdateEntryHmac(Bytes8(data), static_cast<std::uint32_t>(data.size()));
  if (!FinishEntryHmac(code)) throw std::runtime_error("no HMAC");

  BuiltEntry entry{.Name = name};
  entry.Data = salt + derived.substr(2 * keySize) + data + std::string(reinterpret_cast<char*>(code), AesCodeSize);
  entry.Extra = AesField(fields.Version, fields.Strength, fields.ActualMethod);
  entry.Flags = EntryEncrypted;
  entry.Method = MethodAes;
  entry.VersionNeeded = 51;
  // Version 2 entries store 0 as CRC and rely on the authentication code alone.
  entry.Crc = fields.Version == 2 ? 0 : crc32(0, Bytes8(plain), static_cast<uInt>(plain.size()));
  entry.Size = static_cast<std::int64_t>(plain.size());
  return entry;
}

std::string HexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) hex += std::string{digits[c >> 4], digits[c & 15]};
  return hex;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  // A last odd digit is dropped: "abc" gives the single byte 0xAB.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}
