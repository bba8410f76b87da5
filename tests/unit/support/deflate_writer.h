// A small deflate writer for hand-built streams: the cases zlib never produces (a lone distance
// code, repeats past the end of the lengths, matches placed at the window's end, ...).
#pragma once

#include <cstdint>
#include <vector>

#include "support/test_files.h"

class BitWriter {
 public:
  // The low count bits of value, lowest first (header fields and extra bits).
  void Put(std::uint32_t value, unsigned count);
  // A Huffman code of the given length, its most significant bit first.
  void PutCode(std::uint32_t code, unsigned length);
  void AlignToByte();
  std::size_t BitCount() const { return bitCount_; }
  const Bytes& Data() const { return bytes_; }

 private:
  Bytes bytes_;
  std::size_t bitCount_ = 0;
};

// A prefix code given by its lengths, with the canonical codes of RFC 1951 section 3.2.2.
struct PrefixCode {
  std::vector<std::uint8_t> Lengths;
  std::vector<std::uint32_t> Codes;
  void Put(BitWriter& out, unsigned symbol) const { out.PutCode(Codes.at(symbol), Lengths.at(symbol)); }
};

PrefixCode MakePrefixCode(const std::vector<std::uint8_t>& lengths);
const PrefixCode& FixedLiteralCode();
const PrefixCode& FixedDistanceCode();

// The block header bits: last-block flag and type (0 stored, 1 fixed, 2 dynamic, 3 invalid).
void PutBlockHeader(BitWriter& out, bool last, unsigned type);

// A whole stored block (header, alignment, LEN, NLEN, the bytes).
void PutStoredBlock(BitWriter& out, bool last, const Bytes& data);

// A match in a block with the given codes: length symbol and extra bits, then the distance's.
void PutMatch(BitWriter& out, const PrefixCode& literals, const PrefixCode& distances,
              unsigned length, unsigned distance);

// One symbol of the code-length code with its extra bits (16: 2, 17: 3, 18: 7 bits).
struct LengthSymbol {
  unsigned Symbol;
  unsigned Extra = 0;
};

// Each length as its own code-length symbol, no repeats.
std::vector<LengthSymbol> PlainLengthSymbols(const std::vector<std::uint8_t>& lengths);

// The header of a dynamic block after its type bits: nl, nd, all 19 code-length code lengths
// (a complete code over every code-length symbol) and the given code-length symbols.
void PutDynamicTables(BitWriter& out, unsigned nl, unsigned nd, const std::vector<LengthSymbol>& symbols);

// A dynamic block of literals 'a' (code 0) whose end-of-block code (the one bit 1) would take a
// byte of its own, with that byte cut off. The one bits that the decoder reads past the end of
// its input complete the block, so what it writes is the whole output (given in output) with
// its CRC; the stream is still cut short.
Bytes StreamCutBeforeEndOfBlock(Bytes& output);
