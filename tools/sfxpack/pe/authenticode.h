// What the Authenticode signature of a combined file is to the extractor: none, one whose
// certificate table the archive comment covers (the extractor reads the file, and Windows can
// check it), or one behind the end record, which makes the extractor refuse the file.
#pragma once

#include <cstdint>
#include <string>

#include "base/byte_io.h"

enum class SignatureState { Unsigned, Covered, NotCovered };

struct SignatureFacts {
  SignatureState State = SignatureState::Unsigned;
  std::uint32_t TableOffset = 0, TableSize = 0;
  std::string Signer;  // subject of the signing certificate ("CN=..., O=..."), "" if unreadable
  std::string Digest;  // the signer's digest algorithm (sha256, sha1, ...), "" if unreadable
};

// The facts of the signature of the combined file whose archive begins at archiveStart.
// InputError when the bytes are no PE32 file.
SignatureFacts ReadSignatureFacts(const Bytes& file, std::uint64_t archiveStart);
