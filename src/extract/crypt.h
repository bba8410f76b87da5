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

// The traditional cipher's header in front of an entry's data.
constexpr std::uint8_t EncryptionHeaderSize = 12;

// Whether an entry's decrypted encryption header ends in its check byte: the high byte of
// dosTime when flags bit 3 is set, else the high byte of crc. About one wrong password in 256
// passes it.
bool EncryptionHeaderFits(const std::uint8_t* header, std::uint16_t flags, std::uint32_t crc,
                          std::uint16_t dosTime);
