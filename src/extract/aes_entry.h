// AES entries (method 99, WinZip's AE-1 and AE-2). An entry's data are: a salt of 8, 12 or 16
// bytes (AES-128, -192, -256), a 2-byte password verifier, the encrypted data, and a 10-byte
// authentication code, the first bytes of HMAC-SHA1 over the encrypted data. PBKDF2-HMAC-SHA1
// with 1,000 iterations gives, from the password and the salt, the AES key, the HMAC key (each
// as long as the key) and the verifier, in that order. The data are encrypted in counter mode:
// the key stream of block i (from 1) is the AES encryption of i as a little-endian 128-bit
// number. AE-1 keeps the CRC-32 of the plain data; AE-2 writes 0 there, which is not checked.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive_entry.h"
#include "archive/zip_records.h"

constexpr std::uint32_t AesVerifierSize = 2;
constexpr std::uint32_t AesCodeSize = 10;

// PBKDF2's iterations: the format's 1,000; the fuzzers' build takes fewer, for speed.
#ifdef FWSFX_FUZZ_KEY_ITERATIONS
constexpr std::uint32_t AesKeyIterations = FWSFX_FUZZ_KEY_ITERATIONS;
#else
constexpr std::uint32_t AesKeyIterations = 1000;
#endif

// Whether the entry's data are encrypted: flag bit 0, or method 99, whatever that bit says.
inline bool IsEncryptedEntry(const ArchiveEntry& entry) {
  return (entry.Flags & EntryEncrypted) != 0 || entry.Method == MethodAes;
}

// The method of the entry's data: its own, or an AES entry's actual method.
inline std::uint16_t DataMethod(const ArchiveEntry& entry) {
  return entry.Method == MethodAes ? entry.ActualMethod : entry.Method;
}

// True for an AES entry whose 0x9901 field this program reads: AE-1 or AE-2, vendor "AE",
// strength 1 to 3 (CopyCentralHeader leaves any other without a strength). Its actual method is
// the decoders' to judge.
inline bool IsKnownAesField(const ArchiveEntry& entry) { return entry.AesStrength != 0; }

// The key's length in bytes (16, 24 or 32) and the salt's (8, 12 or 16) for a known strength.
inline std::uint32_t AesSaltSize(std::uint8_t strength) { return 4u + 4u * strength; }
inline std::uint32_t AesKeySize(std::uint8_t strength) { return 2 * AesSaltSize(strength); }

// Tests the password on the salt (saltSize bytes: 8, 12 or 16, the key twice as long) and the
// verifier behind it at header. When the verifier matches, the entry's keys are set
// (StartAesKeys): true. An empty password is false at once.
bool AesPasswordFits(const std::uint8_t* header, std::uint32_t saltSize, const std::string& password);

// Sets an entry's AES and HMAC keys from what PBKDF2 derived (the AES key, then the HMAC key,
// each keySize bytes) and starts the key stream at block 1. False when the system refuses.
bool StartAesKeys(const std::uint8_t* derived, std::uint32_t keySize);

// Reads the CompressedLeft encrypted bytes from the archive's position into the entry's HMAC,
// then the authentication code behind them, and compares the two; the archive is then back at
// the first encrypted byte. False when the code differs. A short read ends the program
// (message 9), as it does for stored data. It reads through the key stream's buffer: it runs
// after AesPasswordFits and before the entry's first ApplyAesKeyStream.
bool AuthenticateAesData();

// XORs count bytes in place with the entry's key stream, going on where the last call stopped:
// decrypts, or (sfxpack) encrypts. False when the system refused the key stream; the bytes are
// then neither.
bool ApplyAesKeyStream(std::uint8_t* bytes, std::uint32_t count);
