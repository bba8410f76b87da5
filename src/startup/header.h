// The header block behind the stub image: SfxHeader, then the string block, plain or deflated.
//
//   EndOfImage()               SfxHeader (12 bytes)
//   EndOfImage() + 12          string block; with option 0x8000:
//                                u16 C, u16 U, u32 CRC-32 of the U bytes, C bytes raw deflate
//   EndOfImage() + HeaderSize  the zip data (ArchiveStart)
//
// Strings: 1 Caption, 2 DestinationSpec, 3 RunCommand, 4 DestinationFallback, 5 StartMessage;
// other ids are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Reads the header block from ArchiveHandle and sets Header, the five header strings,
// DestinationFolder (the full path of /D= when the command line gives it), SpanMode (2 when a
// central file header follows the block, else 0) and ArchiveStart (EndOfImage() + HeaderSize).
// On the way it expands variables (option 0x0020), shows the start message and runs the launch
// checks. A damaged or short block ends the program with message 9 (11 for compressed strings
// longer than declared); a start message answered Cancel, Abort, No or Close ends it with exit
// code 0.
void ReadHeader();

// Reads the compressed string block at the current position of ArchiveHandle: its 8-byte head,
// then the deflate stream into memory. Returns the bytes the decoder wrote, or nothing when the
// compressed size exceeds limit, the stream is not decoded whole or the CRC-32 does not match.
// The file position afterwards is wherever the decoder stopped reading; MemoryOutput is null
// again.
std::optional<std::vector<std::uint8_t>> ReadCompressedStrings(std::uint32_t limit);
