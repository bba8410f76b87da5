#include "extract/aes_entry.h"

#include <cstring>

#include "extract/aes_seam.h"
#include "startup/FWSFXVars19.h"
#include "startup/file_access.h"
#include "startup/os_access.h"

namespace {
constexpr std::uint32_t KeyStreamBlocks = OutputPieceSize / AesBlockSize;
constexpr std::uint32_t LongestKey = 32;

// The key stream of the entry: the next counter block (a little-endian 128-bit number), and the
// bytes of the last block made that are not used yet (the last KeyStreamLeft bytes of
// KeyStream).
std::uint8_t Counter[AesBlockSize];
std::uint32_t KeyStreamLeft;
// One piece's counter blocks, encrypted by one call: a piece of stored data or of a decoder's
// input (OutputPieceSize, InBufferSize) in one go.
std::uint8_t KeyStream[KeyStreamBlocks * AesBlockSize];
}  // namespace

bool AesPasswordFits(const std::uint8_t* header, const std::string& password) {
  if (password.empty()) return false;
  const std::uint32_t keySize = AesKeySize(CurrentEntry.AesStrength);
  const std::uint32_t saltSize = AesSaltSize(CurrentEntry.AesStrength);
  std::uint8_t derived[2 * LongestKey + AesVerifierSize];
  const std::uint32_t size = 2 * keySize + AesVerifierSize;
  if (!DerivePbkdf2Sha1(password, header, saltSize, AesKeyIterations, derived, size) ||
      std::memcmp(derived + 2 * keySize, header + saltSize, AesVerifierSize) != 0)
    return false;
  return StartAesKeys(derived, keySize);
}

bool StartAesKeys(const std::uint8_t* derived, std::uint32_t keySize) {
  std::memset(Counter, 0, sizeof Counter);
  Counter[0] = 1;
  KeyStreamLeft = 0;
  return StartAesEntry(derived, derived + keySize, keySize);
}

bool AuthenticateAesData() {
  const std::int64_t start = SeekArchive(SeekFrom::Current, 0);
  for (std::int64_t left = CompressedLeft; left > 0;) {
    const std::uint32_t n =
        left < static_cast<std::int64_t>(sizeof KeyStream) ? static_cast<std::uint32_t>(left)
                                                            : sizeof KeyStream;
    ReadArchiveExact(KeyStream, n);
    UpdateEntryHmac(KeyStream, n);
    left -= n;
  }
  std::uint8_t stored[AesCodeSize];
  ReadArchiveExact(stored, sizeof stored);
  std::uint8_t code[HmacSha1Size];
  const bool same = FinishEntryHmac(code) && std::memcmp(code, stored, sizeof stored) == 0;
  SeekArchive(SeekFrom::Begin, start);
  return same;
}

bool ApplyAesKeyStream(std::uint8_t* bytes, std::uint32_t count) {
  for (;;) {
    for (; KeyStreamLeft > 0 && count > 0; --KeyStreamLeft, --count)
      *bytes++ ^= KeyStream[sizeof KeyStream - KeyStreamLeft];
    if (count == 0) return true;
    std::uint32_t blocks = (count + AesBlockSize - 1) / AesBlockSize;
    if (blocks > KeyStreamBlocks) blocks = KeyStreamBlocks;
    // The blocks go at the buffer's end, so that the unused rest of the last one is always its
    // last KeyStreamLeft bytes.
    std::uint8_t* const first = KeyStream + sizeof KeyStream - blocks * AesBlockSize;
    for (std::uint8_t* block = first; block < KeyStream + sizeof KeyStream; block += AesBlockSize) {
      std::memcpy(block, Counter, sizeof Counter);
      for (std::uint8_t* digit = Counter; ++*digit == 0 && digit < Counter + 15; ++digit) {
      }
    }
    if (!EncryptAesBlocks(first, blocks)) return false;
    KeyStreamLeft = blocks * AesBlockSize;
  }
}
