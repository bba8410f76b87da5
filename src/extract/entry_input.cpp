/*
 * Each call reads one piece and decrypts it in the caller's buffer, with the cipher state carried
 * over to the next call.
 */
#include "extract/entry_input.h"

#include "extract/aes_entry.h"
#include "extract/crypt.h"
#include "startup/FWSFXVars19.h"
#include "startup/os_access.h"

std::int32_t ReadEntryInput(std::uint8_t* buffer, std::int32_t size) {
  if (size <= 0 || CompressedLeft <= 0) return 0;
  // Compared in 64 bits, so the narrowing cast sees only values below size.
  const std::int32_t want =
      CompressedLeft < static_cast<std::int64_t>(size) ? static_cast<std::int32_t>(CompressedLeft) : size;
  const std::int32_t got = ReadArchive(buffer, want);
  if (got <= 0) return 0;
  if (CurrentEntry.Method == MethodAes) {
    if (!ApplyAesKeyStream(buffer, static_cast<std::uint32_t>(got))) return 0;
  } else if (CurrentEntry.Flags & EntryEncrypted) {
    DecryptBuffer(buffer, static_cast<std::uint32_t>(got));
  }
  return got;
}
