// The system's cryptography behind AES entries: PBKDF2-HMAC-SHA1, AES block encryption and
// HMAC-SHA1. Windows takes them from CNG in bcrypt.dll, loaded from the system folder when the
// first AES entry asks (aes_seam_win.cpp); the host from OpenSSL's libcrypto
// (src/host/aes_seam_host.cpp). One key and one HMAC are held at a time: those of the entry
// being extracted.
#pragma once

#include <cstdint>
#include <string>

constexpr std::uint32_t AesBlockSize = 16;
constexpr std::uint32_t HmacSha1Size = 20;

// True when every routine below can be had; false where the system lacks one (Windows before 7:
// no PBKDF2). Asks the system once.
bool AesAvailable();

// PBKDF2 with HMAC-SHA1 over the password's bytes and the salt, size bytes into derived. False
// when the system refuses.
bool DerivePbkdf2Sha1(const std::string& password, const std::uint8_t* salt, std::uint32_t saltSize,
                      std::uint32_t iterations, std::uint8_t* derived, std::uint32_t size);

// Sets the AES key (16, 24 or 32 bytes) and the HMAC-SHA1 key (as long) of an entry, replacing
// the key of the one before, whose HMAC FinishEntryHmac released. False when the system
// refuses.
bool StartAesEntry(const std::uint8_t* aesKey, const std::uint8_t* hmacKey, std::uint32_t size);

// Encrypts count blocks in place with the entry's AES key, each on its own (ECB): the key
// stream of the counter blocks the caller wrote there. False when the system refuses.
bool EncryptAesBlocks(std::uint8_t* blocks, std::uint32_t count);

// Adds bytes to the entry's HMAC; one that the system refuses is left out of it, so that the code
// comes out wrong.
void UpdateEntryHmac(const std::uint8_t* bytes, std::uint32_t size);

// The entry's HMAC over what was added since StartAesEntry, which it releases; the AES key stays
// until the next StartAesEntry. False when the system refused it (the code is then no code); an
// addition the system refused is missing from it.
bool FinishEntryHmac(std::uint8_t (&code)[HmacSha1Size]);
