/*
 * Decodes a catalogue block from memory through the inflate decoder's shared globals, which are
 * set up just before the one Inflate call and judged right after it, so two unpackings must not
 * overlap.
 */
#include "strings/text_blocks.h"

#include <cstring>

#include "extract/crc32.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/little_endian.h"
#include "startup/os_access.h"

namespace {
constexpr std::uint32_t BlockHeaderSize = 10;
constexpr std::uint32_t CompressedSizeLimit = 10000;


}  // namespace

std::int32_t UnpackTextBlock(CatalogueBlock& catalogue, const std::uint8_t* block,
                             std::uint32_t size) {
  // Comes before any check, so a refused block also empties the catalogue; block must not point
  // into the catalogue's own bytes.
  FreeTextBlock(catalogue);
  // Keeps the subtraction below from wrapping: 110 bytes leave room for at most 100 compressed
  // ones.
  if (block == nullptr || size < BlockHeaderSize) return -1;
  const std::uint16_t language = LittleU16(block);
  const std::uint32_t compressed = LittleU16(block + 2);
  const std::uint32_t uncompressed = LittleU16(block + 4);
  // An empty stream is refused too: Inflate would read the archive file instead of memory.
  if (language == 0 || compressed == 0 || compressed >= CompressedSizeLimit ||
      compressed > size - BlockHeaderSize)
    return -1;
  catalogue.Bytes = static_cast<std::uint8_t*>(AllocateBlock(uncompressed + 4));
  if (catalogue.Bytes == nullptr) return -1;
  MemoryOutput = catalogue.Bytes;
  RunningCrc = 0xFFFFFFFF;
  UncompressedLeft = uncompressed;
  CompressedLeft = compressed;
  const DecodeOutcome outcome = Inflate(block + BlockHeaderSize, static_cast<std::int32_t>(compressed));
  // Counts the bytes written, so it must precede the reset of MemoryOutput.
  catalogue.Size = static_cast<std::uint32_t>(MemoryOutput - catalogue.Bytes);
  MemoryOutput = nullptr;
  // The CRC is stored inverted: no output leaves 0xFFFFFFFF, which matches a stored 0.
  if (outcome != DecodeOutcome::Done || (RunningCrc ^ 0xFFFFFFFF) != LittleU32(block + 6)) {
    FreeTextBlock(catalogue);
    return -1;
  }
  return language;
}

void FreeTextBlock(CatalogueBlock& catalogue) {
  FreeBlock(catalogue.Bytes);
  catalogue = CatalogueBlock{};
}
