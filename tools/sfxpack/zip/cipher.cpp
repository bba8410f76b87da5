#include "zip/cipher.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "base/failure.h"

namespace {
constexpr std::uint64_t TraditionalHeaderSize = 12;
constexpr std::uint64_t AesVerifierAndCode = 2 + 10;
}  // namespace

const char* CipherName(Cipher cipher) {
  switch (cipher) {
    case Cipher::ZipCrypto: return "zipcrypto";
    case Cipher::Aes128: return "aes128";
    case Cipher::Aes256: return "aes256";
  }
  return "";
}

Cipher ParseCipher(const std::string& name, const std::string& flag) {
  for (const Cipher cipher : {Cipher::Aes256, Cipher::Aes128, Cipher::ZipCrypto}) {
    if (name == CipherName(cipher)) return cipher;
  }
  throw UsageError(flag + " takes aes256, aes128 or zipcrypto, not '" + name + "'");
}

std::uint64_t CipherOverhead(Cipher cipher) {
  switch (cipher) {
    case Cipher::ZipCrypto: return TraditionalHeaderSize;
    case Cipher::Aes128: return 8 + AesVerifierAndCode;
    case Cipher::Aes256: return 16 + AesVerifierAndCode;
  }
  return 0;
}

void FillRandom(std::uint8_t* into, std::size_t size, const std::string& what) {
  while (size > 0) {
    const ssize_t got = ::getrandom(into, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw InputError("no random bytes for " + what + ": " + std::strerror(errno));
    into += got;
    size -= static_cast<std::size_t>(got);
  }
}
