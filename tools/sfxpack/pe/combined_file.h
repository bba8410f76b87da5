// The combined file: the stub image, the header block behind it, then the zip data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/byte_io.h"
#include "startup/sfx_header.h"
#include "header/string_block.h"

enum class ZipOffsets { Keep, Adjust };

// How much of a combined file holds its stub image and header block: what a reader of those
// reads of a file that may be large.
constexpr std::size_t HeaderPrefix = 16 << 20;

// Throws InputError unless the stub is a PE image with nothing behind its last section, where
// the extractor looks for its header block.
void CheckBareStub(const Bytes& stub);

// Throws InputError unless the stub can show a licence: only an extractor that reads the licence
// record carries the LICENCE dialog it shows it in. Any other would skip the licence unseen.
void CheckLicenceStub(const Bytes& stub);

// The zip as it goes into the combined file at zipStart: scanned, and with Adjust its offsets
// rewritten to count from the start of the combined file; entries is set to the number of its
// entries.
Bytes PlaceZip(Bytes zip, std::uint64_t zipStart, ZipOffsets offsets, std::size_t& entries);

// What a combined file holds, as the extractor reads it.
struct CombinedFile {
  std::uint32_t ImageEnd = 0;
  SfxHeader Header{};
  bool SignatureOk = false;
  StringEntries Strings;      // read only when the signature is right
  std::optional<std::string> Licence;  // the text of the licence record (option licence)
  std::uint64_t ArchiveStart = 0;
  std::uint64_t ArchiveBytes = 0;
};

// Reads the image end, the header and, when the signature is right, the strings and where the
// archive lies. InputError when the stub is no PE file or the header block is damaged.
CombinedFile ReadCombinedFile(const Bytes& file);
