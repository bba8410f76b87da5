// Message catalogues: the readable text file and the compressed text block the extractor loads
// from its resources (language id, compressed size C, uncompressed size U, CRC-32, each
// little-endian, then C bytes of raw deflate holding the string block).
//
// Catalogue file: UTF-8, one entry per line as the decimal id (1..255), a tab and the text.
// Lines beginning with '#' and empty lines are ignored. Texts take the escapes of
// text_escape.h; everything else, spaces at either end included, is taken as written. A CR before
// the line end is dropped, so the file may have CR LF line ends.
#pragma once

#include <cstdint>
#include <string>

#include "base/byte_io.h"
#include "header/string_block.h"

constexpr std::uint16_t DefaultLanguage = 0x0409;
constexpr std::uint32_t CompressedTextLimit = 10000;  // the extractor refuses C of this or more

// The entries of a catalogue file's text. InputError naming the line for a malformed line, an
// id outside 1..255 or given twice, an empty text or one CheckStorableText refuses.
StringEntries ParseCatalogue(const std::string& text);

// The compressed text block of the entries for the language (not 0). InputError when the
// uncompressed block exceeds 16 bits or C reaches CompressedTextLimit.
Bytes EncodeTextBlock(const StringEntries& entries, std::uint16_t language);
