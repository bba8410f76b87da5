// The entries of an existing zip as sfxpack copies them into a volume set: each entry's central
// record with its 64-bit values, and where its local header and data lie in the zip's bytes.
#pragma once

#include <cstddef>
#include <vector>

#include "base/byte_io.h"
#include "zip/record_sink.h"
#include "zip/central_record.h"
#include "zip/zip_layout.h"

struct SourceEntry {
  CentralRecord Record;     // its offset and disk still those of the source
  std::size_t LocalHeader;  // position of the local header in the zip
  std::size_t LocalLength;  // the local header with its name and extra field
  std::size_t Data;         // position of the data, Record.CompressedSize bytes
};

// The entries of the scanned zip in directory order. InputError when a zip64 value is marked
// but missing, or a local header or its data runs past the zip.
std::vector<SourceEntry> ReadSourceEntries(const Bytes& zip, const ZipLayout& layout);

// The data descriptor sfxpack writes behind an entry with flag bit 3: signature, CRC-32 and
// the two sizes, 32 bits each unless the local header carries a zip64 block.
Bytes EncodeDataDescriptor(const CentralRecord& record, bool zip64Sizes);

// Whether the extra field of the local header (LocalLength bytes at LocalHeader) has a zip64
// block.
bool LocalHasZip64(const Bytes& zip, const SourceEntry& entry);

// Copies every entry's local record (header, name, extra field, data and a data descriptor
// written afresh) to the sink and appends its central record with the place it got. With
// spanning, an entry whose compressed size needs more than 32 bits is refused (InputError): the
// extractor copies an entry across volumes by its 32-bit size.
void CopyZipEntries(RecordSink& sink, const Bytes& zip, const ZipLayout& layout, bool spanning,
                    std::vector<CentralRecord>& records);
