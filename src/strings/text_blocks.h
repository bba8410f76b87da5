// Compressed text blocks: the message catalogues stored as RT_RCDATA resources 128 (default
// texts), 129, 130, ... (further languages). A block is, little-endian:
//   0  u16  language id (a Windows LANGID; 0 is no valid block)
//   2  u16  compressed size C, below 10000
//   4  u16  uncompressed size U
//   6  u32  CRC-32 of the U uncompressed bytes
//  10  C    raw deflate stream whose output is a string block
#pragma once

#include <cstdint>

#include "strings/FWSFXStrings19.h"

constexpr unsigned DefaultTextsResource = 128;

// The bytes of text resource id and their count (in size), or null when the stub has no such
// resource or it cannot be loaded. The bytes stay valid for the life of the process.
const std::uint8_t* FindTextResource(unsigned id, std::uint32_t& size);

// Unpacks the size bytes of a block into the catalogue (freeing what it held first) and returns
// the block's language id; -1 when the block is refused: too short for its header or its data,
// C of 10000 or more or 0, language 0, a stream not decoded whole, or a CRC that does not
// match. A refused block leaves the catalogue empty. The caller has built the CRC and fixed
// inflate tables; OutputHandle must be invalid, as it is whenever no entry is being extracted.
// Output beyond U ends the program (message 11). MemoryOutput is null afterwards.
std::int32_t UnpackTextBlock(CatalogueBlock& catalogue, const std::uint8_t* block,
                             std::uint32_t size);

// UnpackTextBlock of text resource id; -1 also when the resource does not exist.
std::int32_t LoadTextBlock(CatalogueBlock& catalogue, unsigned id);

// Frees the catalogue's block; the catalogue is empty afterwards.
void FreeTextBlock(CatalogueBlock& catalogue);
