// header/ holds the header block behind the stub image: the block (here), its options, string
// block and compressed text blocks, and the default texts built into sfxpack.
//
// The header block behind the stub image: SfxHeader, then its string block, plain or (option
// compressed-strings) as compressed size C, uncompressed size U (u16 each), CRC-32 and C bytes
// of raw deflate.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/byte_io.h"
#include "startup/sfx_header.h"
#include "header/string_block.h"

// The header strings by id, with the names the command line and the report use.
struct HeaderStringName {
  int Id;
  const char* Name;
};
constexpr HeaderStringName HeaderStringNames[] = {
    {1, "caption"}, {2, "destination"}, {3, "run"}, {4, "fallback"}, {5, "start-message"},
};

// The bytes of the header block for the header's Options, OverwriteMode and StartMessageStyle
// and the strings, followed by the licence record when a licence is given (option licence is
// then set, and cleared without one); Signature and HeaderSize are filled in. The strings must
// pass CheckStorableText. InputError when the block does not fit the 16-bit HeaderSize.
Bytes EncodeHeaderBlock(SfxHeader header, const StringEntries& strings,
                        const std::optional<std::string>& licence = std::nullopt);

// The data's raw deflate stream packed behind a head of its compressed size C and its size U,
// each sizeBytes (2 or 4) little-endian, and its CRC-32: the stored form of the compressed string
// block and of the licence record. The caller sees to it that the sizes fit.
Bytes DeflatedRecord(const Bytes& data, const Bytes& packed, unsigned sizeBytes);

// The 12 header bytes at the offset of the file; InputError when the file ends before them.
SfxHeader ReadSfxHeader(const Bytes& file, std::size_t at);

// The strings of the header block at the offset, in its stored form as header tells. InputError
// for a HeaderSize below 12 or past the end of the file, a compressed size above HeaderSize - 12,
// a damaged stream or a CRC mismatch.
StringEntries ReadHeaderStrings(const Bytes& file, std::size_t at, const SfxHeader& header);
