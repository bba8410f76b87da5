// String blocks as the extractor reads them: entries of an id byte (1..255), UTF-8 text and a
// NUL, closed by an id byte 0. The first entry of an id counts; an empty text counts as absent.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/byte_io.h"

// Texts by id, as they are stored.
using StringEntries = std::map<int, std::string>;

// The extractor converts a stored text through a buffer of 520 UTF-16 units and reads a longer
// one as empty; 518 units (with the closing NUL) is the longest text that survives.
constexpr std::size_t LongestTextUnits = 518;

// Throws InputError naming what (e.g. "caption", "catalogue id 12") when the text cannot be
// stored for the extractor: a NUL inside, malformed UTF-8, or more than LongestTextUnits UTF-16
// units.
void CheckStorableText(const std::string& text, const std::string& what);

// The bytes of the block: the non-empty entries in id order, then the closing 0. Ids must be
// 1..255; the texts are taken as they are (callers check them with CheckStorableText).
Bytes EncodeStringBlock(const StringEntries& entries);

// The entries of a stored block. The walk never leaves the bytes: a block without its closing
// 0, or whose last entry lacks its NUL, ends at its last byte. Only the first entry of an id is
// kept, and it is dropped when its text is empty: the lookup sees exactly these texts.
StringEntries DecodeStringBlock(const Bytes& block);
