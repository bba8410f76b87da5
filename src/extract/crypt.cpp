/*
 * The password and then each decrypted byte are mixed into CryptKeys, and the third key yields the
 * mask for the next byte. InitKeys therefore comes first, and bytes must pass in order, none
 * skipped or repeated.
 */
#include "extract/crypt.h"

#include "extract/crc32.h"

std::uint32_t CryptKeys[3];
std::string Password;

namespace {
inline void KeyStep(std::uint32_t& k0, std::uint32_t& k1, std::uint32_t& k2, std::uint8_t plain) {
  k0 = CrcByte(plain, k0);
  k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
  k2 = CrcByte(static_cast<std::uint8_t>(k1 >> 24), k2);
}
}  // namespace

void UpdateKeys(std::uint8_t plain) { KeyStep(CryptKeys[0], CryptKeys[1], CryptKeys[2], plain); }

void InitKeys(const std::string& password) {
  CryptKeys[0] = 0x12345678;
  CryptKeys[1] = 0x23456789;
  CryptKeys[2] = 0x34567890;
  for (char c : password) UpdateKeys(static_cast<std::uint8_t>(c));
}

void DecryptBuffer(std::uint8_t* bytes, std::uint32_t count) {
  // The keys live in locals for the whole buffer.
  std::uint32_t k0 = CryptKeys[0], k1 = CryptKeys[1], k2 = CryptKeys[2];
  for (std::uint32_t i = 0; i < count; ++i) {
    // Both factors stay below 65536, so the product fits in 32 bits; k2 = 0x100 gives 258 * 259 =
    // 0x10506, hence mask 0x05.
    const std::uint32_t t = (k2 & 0xFFFF) | 2;
    const std::uint8_t plain = bytes[i] ^ static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
    bytes[i] = plain;
    KeyStep(k0, k1, k2, plain);
  }
  // Stored back so that the next call continues mid-stream, letting an entry be decrypted in
  // pieces.
  CryptKeys[0] = k0;
  CryptKeys[1] = k1;
  CryptKeys[2] = k2;
}

bool EncryptionHeaderFits(const std::uint8_t* header, std::uint16_t flags, std::uint32_t crc,
                          std::uint16_t dosTime) {
  const std::uint8_t expected = (flags & 0x0008) ? static_cast<std::uint8_t>(dosTime >> 8)
                                                 : static_cast<std::uint8_t>(crc >> 24);
  return header[EncryptionHeaderSize - 1] == expected;
}
