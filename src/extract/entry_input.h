// The entry's input: the one place where an entry's data is read from the archive and decrypted.
// Stored copying and every decoder take the entry's bytes through it; a cipher is one case here.
#pragma once

#include <cstdint>

// Reads the current entry's next data bytes into buffer: up to size bytes and never more than
// CompressedLeft, from ArchiveHandle at its position, decrypted when CurrentEntry is encrypted
// (CryptKeys standing at the next byte; an AES entry's key stream going on where it stopped, its
// authentication code checked over all of its data before: AuthenticateAesData). Returns the
// bytes read: 0 when CompressedLeft is 0 or size is not positive, and fewer than asked only where
// the archive ends early or cannot be read (or, 0, where the system refuses an AES key stream).
// What a short read means is the caller's: stored data treat it as fatal (message 9), the
// decoders as the end of their input. CompressedLeft is left to the caller, which counts what it
// takes.
std::int32_t ReadEntryInput(std::uint8_t* buffer, std::int32_t size);
