#include "zip/zip_offsets.h"

#include "base/failure.h"

namespace {
// Adds delta to the recorded offset of width 4 or 8 at the position.
void AddToOffset(Bytes& zip, std::size_t at, unsigned width, std::uint64_t delta) {
  if (width == 8) {
    Set64(zip, at, Get64(zip, at) + delta);
    return;
  }
  const std::uint64_t moved = Get32(zip, at) + delta;
  if (moved >= 0xFFFFFFFF) {
    throw InputError("an offset of the combined file would not fit its 32-bit zip field");
  }
  Set32(zip, at, static_cast<std::uint32_t>(moved));
}
}  // namespace

void AdjustZipOffsets(Bytes& zip, const ZipLayout& layout, std::uint64_t zipStart) {
  // Recorded offsets plus Base are positions in the zip; plus zipStart, positions in the file.
  const std::uint64_t delta = zipStart + static_cast<std::uint64_t>(layout.Base);
  for (const CentralHeader& entry : layout.Entries) {
    AddToOffset(zip, entry.OffsetField, entry.OffsetWidth, delta);
  }
  if (Get32(zip, layout.EndRecord + 16) != 0xFFFFFFFF) {
    AddToOffset(zip, layout.EndRecord + 16, 4, delta);
  }
  if (layout.HasZip64) {
    AddToOffset(zip, layout.Zip64EndRecord + 48, 8, delta);
    Set64(zip, layout.Zip64Locator + 8, zipStart + layout.Zip64EndRecord);  // a position
  }
}
