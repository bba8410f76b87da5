// Rewrites a zip's recorded offsets so that they count from the start of the combined file.
#pragma once

#include <cstdint>

#include "base/byte_io.h"
#include "zip/zip_layout.h"

// Changes the zip (scanned into layout) so that it can stand at zipStart of a larger file with
// every offset counting from that file's start: the local header offsets of the central headers
// (also those in zip64 extra fields), the central directory offset of the end record and of the
// zip64 end record, and the zip64 locator's position of the zip64 end record, which becomes its
// position in that file. InputError when
// a 32-bit field would overflow (the zip would have to grow zip64 fields).
void AdjustZipOffsets(Bytes& zip, const ZipLayout& layout, std::uint64_t zipStart);
