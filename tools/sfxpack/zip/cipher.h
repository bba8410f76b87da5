// The ciphers of sfxpack's packed entries, and what each adds to an entry's data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class Cipher { ZipCrypto, Aes128, Aes256 };

// Its name on the command line and in info: "zipcrypto", "aes128", "aes256".
const char* CipherName(Cipher cipher);

// The cipher of that name; UsageError naming flag for another.
Cipher ParseCipher(const std::string& name, const std::string& flag);

// Fills the bytes from the system's random source (getrandom); InputError naming what they are
// for when it has none.
void FillRandom(std::uint8_t* into, std::size_t size, const std::string& what);

// The bytes the cipher adds to an entry's data: the traditional cipher's 12-byte header, or an
// AES entry's salt (8 or 16 bytes), 2-byte verifier and 10-byte authentication code.
std::uint64_t CipherOverhead(Cipher cipher);
