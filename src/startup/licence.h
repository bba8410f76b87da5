// The licence the user accepts before anything else is shown (option 0x0400). Its record lies
// directly behind the header block, in front of the zip data:
//
//   EndOfImage() + HeaderSize       u32 C, u32 U, u32 CRC-32 of the U bytes
//   EndOfImage() + HeaderSize + 12  C bytes of raw deflate: the text, UTF-8 with CR LF
//   ... + C                         the zip data (ArchiveStart)
//
// An extractor that does not know the option takes the record for bytes in front of the zip
// data, which the archive's base absorbs.
#pragma once

#include <cstdint>
#include <vector>

// The longest licence text, in bytes as stored.
constexpr std::uint32_t LicenceLimit = 1 << 20;

// Shows the licence (UTF-8) and returns once it is accepted; declining ends the program as Close
// in the main dialog does, before anything is written. A silent run (/S, /SILENT) takes it as
// accepted, and logs that.
void AcceptLicence(const std::vector<std::uint8_t>& text);
