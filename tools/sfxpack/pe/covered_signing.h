// Signing a combined file so that the extractor still finds its zip. Authenticode appends the
// certificate table at the end of the file, behind the zip's end record, where the extractor
// wants the end record's comment to end. So the comment is made to cover the table: the file is
// padded (inside the comment) to the multiple of 8 bytes where the table goes, signed once to
// learn the table's size, and signed again with the comment length grown by that size, until a
// round gives the size the comment was set for. The comment length lies inside the signed range,
// so only a signature made after it was set is valid.
#pragma once

#include <cstdint>
#include <functional>

#include "base/byte_io.h"

// One signing round: the signed form of the given file, as the signer wrote it.
using SignRound = std::function<Bytes(const Bytes&)>;

struct SignedFile {
  Bytes Data;
  unsigned Rounds = 0;          // signing rounds it took
  std::uint32_t TableSize = 0;  // bytes of the certificate table
};

// The most rounds before the table's size counts as not settling.
constexpr unsigned MostSigningRounds = 5;

// The combined file without its certificate table, if it has one: the table and the part of
// the archive comment that covered it removed, the Certificate Table entry cleared (a signer
// computes the PE CheckSum anew). A table that a signer put behind an uncovered end record
// (with up to 7 zero bytes of padding between) is removed too. InputError when the file is no
// combined file of the stub, or its end record does not end at the end of the file once the
// table is gone.
Bytes UnsignedCombinedFile(Bytes file);

// Signs the combined file (signed or not) through the rounds above. InputError, saying why,
// when the file is not a combined file of the stub, when the comment with the table would pass
// the 65,535 bytes of an end record, when a round changes a byte other than the PE CheckSum and
// the Certificate Table entry or puts its table anywhere but directly behind the file, and when
// the table's size does not settle within MostSigningRounds. A signer's failure comes through.
SignedFile SignCovered(Bytes file, const SignRound& sign);
