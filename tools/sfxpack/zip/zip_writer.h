// zip/ holds the zip that sfxpack writes or copies: the sources, packing and deflate, records
// and encryption (here), an existing zip's layout and offsets, spanned sets, reproducible output.
//
// The zip container as sfxpack writes it for packed files: a local header (with a zip64 block
// holding both sizes when either needs 64 bits), the data (encrypted when there is a password:
// AES entries of WinZip's AE-2, method 99 with the 0x9901 field in both headers, or the
// traditional cipher), and a central record with the NTFS times, the UTF-8 flag
// for non-ASCII names and the read-only and folder attributes. No data descriptors: the sizes
// are known before the header is written.
#pragma once

#include <optional>
#include <string>

#include "zip/central_record.h"
#include "zip/cipher.h"
#include "zip/entry_packing.h"
#include "zip/record_sink.h"
#include "zip/source_tree.h"

// Writes the entry's local record at the sink's next place and returns its central record.
// With a password the data are encrypted with the cipher; its random bytes (the traditional
// header, an AES entry's salt) come from getrandom. InputError when the data cannot be read
// back or written.
CentralRecord WriteEntry(RecordSink& sink, const SourceItem& item, const PackedData& data,
                         const std::optional<std::string>& password, Cipher cipher);
