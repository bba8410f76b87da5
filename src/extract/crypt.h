// Traditional PKWARE encryption: three 32-bit keys and a 12-byte encryption header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern std::uint32_t CryptKeys[3];

// The most characters a password may have.
constexpr std::size_t LongestPassword = 80;

// The last password entered (ANSI, at most LongestPassword characters); empty: none known.
extern std::string Password;

// The keys' start values, then UpdateKeys with each 8-bit character of the password.
void InitKeys(const std::string& password);

inline std::uint8_t DecryptByte() {
  const std::uint32_t t = (CryptKeys[2] & 0xFFFF) | 2;
  return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
}

// One key step with a plain byte.
void UpdateKeys(std::uint8_t plain);

// Decrypts the cipher bytes in place, in order, advancing the keys with each plain byte.
void DecryptBuffer(std::uint8_t* bytes, std::uint32_t count);

// Tests the password on an entry's encryption header. buffer holds 2 * length bytes: the caller
// puts the encrypted header into the second half; the decrypted header is written into the
// first half and the second half stays, so that further passwords can be tried on it. The last
// decrypted byte is compared with the high byte of dosTime when flags bit 3 is set, else with
// the high byte of crc. An empty password is false at once and touches nothing. After true the
// keys stand at the entry's first data byte.
bool CheckEncryptionHeader(std::uint8_t* buffer, std::uint8_t length, std::uint16_t flags,
                           std::uint32_t crc, std::uint16_t dosTime, const std::string& password);
