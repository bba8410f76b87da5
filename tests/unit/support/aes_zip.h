// AES entries for hand-built archives, encrypted in the test through the program's own
// cryptography seam (CNG under Wine, libcrypto on the host), with the test's own counter blocks.
#pragma once

#include <cstdint>
#include <string>

#include "support/zip_builder.h"

struct AesFields {
  std::string Password = "secret";
  std::uint8_t Strength = 3;     // 1, 2, 3: AES-128, -192, -256
  std::uint16_t Version = 2;     // AE-1 keeps the CRC, AE-2 records 0
  std::uint16_t ActualMethod = 0;  // 0: the plain data stored, 8: deflated
  std::string Salt = {};         // empty: a fixed salt of the strength's size
};

// The 0x9901 block: vendor version, vendor id, strength, actual method.
std::string AesField(std::uint16_t version, std::uint8_t strength, std::uint16_t method,
                     const std::string& vendor = "AE");

// The whole entry (method 99, flag bit 0, the field in the central header): Data holds the
// salt, the verifier, the encrypted data and the authentication code.
BuiltEntry AesEntry(const std::string& name, const std::string& plain, const AesFields& fields = {});

// Counter-mode bytes of the key stream for the key, from block 1: what the data are XORed with.
std::string AesKeyStream(const std::string& key, std::size_t size);

// The bytes as hex text, and back.
std::string HexOf(const std::string& bytes);
std::string FromHex(const std::string& hex);
