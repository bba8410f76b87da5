// The licence record, directly behind the header block (option licence, 0x0400): compressed
// size C, uncompressed size U and the CRC-32 of the U bytes (u32 each), then C bytes of raw
// deflate holding the text, UTF-8 with CR LF line ends. The zip data follows it.
#pragma once

#include <cstddef>
#include <string>

#include "base/byte_io.h"

// The licence text of a file as the record stores it: UTF-8 without a byte-order mark, every
// line end (LF, CR LF or a lone CR) made CR LF. InputError when the file cannot be read, is not
// UTF-8, holds a NUL (where the extractor's text would end) or comes to more than the
// extractor's 1 MiB (1,048,576 bytes, counted as stored).
std::string ReadLicenceFile(const std::string& path);

// The record of the text.
Bytes EncodeLicenceRecord(const std::string& text);

// The text of the record at the offset, and its whole size in size. InputError for a record
// cut short, a text above 1 MiB, a damaged stream or a CRC mismatch.
std::string ReadLicenceRecord(const Bytes& file, std::size_t at, std::size_t& size);
