// The host's AES entries through OpenSSL's libcrypto, as Windows has them through CNG.
#include <openssl/evp.h>

#include "extract/aes_seam.h"

namespace {
EVP_CIPHER_CTX* Cipher;
EVP_MAC_CTX* Hmac;
// One failed or misplaced update sets this for the rest of the entry, so FinishEntryHmac refuses
// the code even if later updates succeed; only StartAesEntry clears it.
bool HmacFailed;

// Both OpenSSL free functions accept null, so this also works before the first entry and after
// FinishEntryHmac has already freed Hmac.
void ReleaseEntry() {
  EVP_CIPHER_CTX_free(Cipher);
  Cipher = nullptr;
  EVP_MAC_CTX_free(Hmac);
  Hmac = nullptr;
}

// Sizes are in bytes, so 16 selects AES-128; any other size than the three gives null, which
// StartAesEntry turns into false.
const EVP_CIPHER* EcbCipher(std::uint32_t size) {
  return size == 16 ? EVP_aes_128_ecb() : size == 24 ? EVP_aes_192_ecb() : size == 32 ? EVP_aes_256_ecb() : nullptr;
}
}  // namespace

bool AesAvailable() { return true; }

bool DerivePbkdf2Sha1(const std::string& password, const std::uint8_t* salt, std::uint32_t saltSize,
                      std::uint32_t iterations, std::uint8_t* derived, std::uint32_t size) {
  return PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltSize),
                                static_cast<int>(iterations), static_cast<int>(size), derived) == 1;
}

bool StartAesEntry(const std::uint8_t* aesKey, const std::uint8_t* hmacKey, std::uint32_t size) {
  ReleaseEntry();
  const EVP_CIPHER* cipher = EcbCipher(size);
  Cipher = EVP_CIPHER_CTX_new();
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  Hmac = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
  // The new context holds its own reference to the algorithm, so the fetched one can be released
  // here.
  EVP_MAC_free(mac);
  char digest[] = "SHA1";
  const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end()};
  HmacFailed = false;
  if (cipher == nullptr || Cipher == nullptr || Hmac == nullptr ||
      EVP_EncryptInit_ex(Cipher, cipher, nullptr, aesKey, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(Cipher, 0) != 1 || EVP_MAC_init(Hmac, hmacKey, size, parameters) != 1) {
    ReleaseEntry();
    return false;
  }
  return true;
}

bool EncryptAesBlocks(std::uint8_t* blocks, std::uint32_t count) {
  int written = 0;
  // Encrypts in place, whole blocks only; the byte count must fit an int, since OpenSSL takes it
  // as one.
  return Cipher != nullptr &&
         EVP_EncryptUpdate(Cipher, blocks, &written, blocks, static_cast<int>(count * AesBlockSize)) == 1 &&
         written == static_cast<int>(count * AesBlockSize);
}

void UpdateEntryHmac(const std::uint8_t* bytes, std::uint32_t size) {
  if (Hmac == nullptr || EVP_MAC_update(Hmac, bytes, size) != 1) HmacFailed = true;
}

// Ends the entry whatever the outcome: the context is freed, so a second call returns false until
// StartAesEntry runs again. Cipher stays usable.
bool FinishEntryHmac(std::uint8_t (&code)[HmacSha1Size]) {
  std::size_t length = 0;
  const bool done = Hmac != nullptr && !HmacFailed && EVP_MAC_final(Hmac, code, &length, sizeof code) == 1 &&
                    length == sizeof code;
  EVP_MAC_CTX_free(Hmac);
  Hmac = nullptr;
  return done;
}
