#include "extract/aes_entry.h"

#include <cstring>

#include "extract/aes_seam.h"
#include "startup/FWSFXVars19.h"
#include "startup/file_access.h"
#include "startup/os_access.h"

namespace {
constexpr std::uint32_t KeyStreamBlocks = OutputPieceSize / AesBlockSize;
constexpr std::uint32_t LongestKey = 32;

// The key stream of the entry: the next counter block (a little-endian 128-bit number), the
// bytes of the last block made that are not used yet (the last Left bytes of Blocks), and one
// piece's counter blocks, encrypted by one call: a piece of stored data or of a decoder's input
// (OutputPieceSize, InBufferSize) in one go. The routines reach it through Stream, read once per
// routine into a register: the parts are then addressed relative to it, without an absolute
// address (and its base relocation) for each use. Stream is volatile so that the compiler reads
// it instead of putting the constant address back in each use.
struct KeyStreamState {
  std::uint8_t Counter[AesBlockSize];
  std::uint32_t Left;
  std::uint8_t Blocks[KeyStreamBlocks * AesBlockSize];
};
KeyStreamState State;
KeyStreamState* volatile Stream = &State;
}  // namespace

bool AesPasswordFits(const std::uint8_t* header, std::uint32_t saltSize, const std::string& password) {
  if (password.empty()) return false;
  const std::uint32_t keySize = 2 * saltSize;
  std::uint8_t derived[2 * LongestKey + AesVerifierSize];
  const std::uint32_t size = 2 * keySize + AesVerifierSize;
  if (!DerivePbkdf2Sha1(password, header, saltSize, AesKeyIterations, derived, size) ||
      std::memcmp(derived + 2 * keySize, header + saltSize, AesVerifierSize) != 0)
    return false;
  return StartAesKeys(derived, keySize);
}

bool StartAesKeys(const std::uint8_t* derived, std::uint32_t keySize) {
  KeyStreamState& stream = *Stream;
  std::memset(stream.Counter, 0, sizeof stream.Counter);
  stream.Counter[0] = 1;
  stream.Left = 0;
  return StartAesEntry(derived, derived + keySize, keySize);
}

bool AuthenticateAesData() {
  std::uint8_t* const buffer = Stream->Blocks;
  const std::int64_t start = SeekArchive(SeekFrom::Current, 0);
  for (std::int64_t left = CompressedLeft; left > 0;) {
    const std::uint32_t n = left < static_cast<std::int64_t>(sizeof State.Blocks)
                                ? static_cast<std::uint32_t>(left)
                                : sizeof State.Blocks;
    ReadArchiveExact(buffer, n);
    UpdateEntryHmac(buffer, n);
    left -= n;
  }
  std::uint8_t stored[AesCodeSize];
  ReadArchiveExact(stored, sizeof stored);
  std::uint8_t code[HmacSha1Size];
  const bool finished = FinishEntryHmac(code);
  SeekArchive(SeekFrom::Begin, start);
  return finished && std::memcmp(code, stored, sizeof stored) == 0;
}

bool ApplyAesKeyStream(std::uint8_t* bytes, std::uint32_t count) {
  KeyStreamState& stream = *Stream;
  std::uint8_t* const end = stream.Blocks + sizeof stream.Blocks;
  for (;;) {
    for (; stream.Left > 0 && count > 0; --stream.Left, --count) *bytes++ ^= *(end - stream.Left);
    if (count == 0) return true;
    std::uint32_t blocks = (count + AesBlockSize - 1) / AesBlockSize;
    if (blocks > KeyStreamBlocks) blocks = KeyStreamBlocks;
    // The blocks go at the buffer's end, so that the unused rest of the last one is always its
    // last Left bytes.
    std::uint8_t* const first = end - blocks * AesBlockSize;
    for (std::uint8_t* block = first; block < end; block += AesBlockSize) {
      std::memcpy(block, stream.Counter, sizeof stream.Counter);
      for (std::uint8_t* digit = stream.Counter; ++*digit == 0 && digit < stream.Counter + 15; ++digit) {
      }
    }
    if (!EncryptAesBlocks(first, blocks)) return false;
    stream.Left = blocks * AesBlockSize;
  }
}
