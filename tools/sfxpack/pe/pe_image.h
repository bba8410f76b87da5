// pe/ holds the stub's image and the combined file around it: the image (here), the checks and
// changes of the stub, the combined file's layout, Authenticode and signing.
//
// The end of a stub's image, found the way the extractor finds it: the largest raw end of a
// section, with the section table taken 248 bytes behind the PE signature; and the image's
// Authenticode certificate table, which a signer appends at the end of the file.
#pragma once

#include <cstdint>

#include "base/byte_io.h"

// The image end of the PE file in bytes. InputError when the bytes are not a PE32 file whose
// section table the extractor would read correctly, or when the sections end beyond the data.
std::uint32_t ImageEnd(const Bytes& image);

// Where a signer keeps its signature: the PE CheckSum field, the Certificate Table entry of the
// data directory (file offset and size of the table), and what that entry says. Offset and Size
// are 0 in an unsigned file, and in one whose data directory is too short to have the entry.
struct CertificateTable {
  bool HasEntry = false;
  std::size_t CheckSumField = 0;
  std::size_t EntryField = 0;
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
};

// The certificate table of the PE32 file (its first bytes suffice). InputError when the bytes
// are no PE32 file. Where the entry points is for the caller to check.
CertificateTable CertificateTableOf(const Bytes& image);
