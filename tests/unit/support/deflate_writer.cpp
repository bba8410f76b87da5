/*
 * Writes raw deflate streams bit by bit, so a test decides every field itself. The block functions
 * append to one BitWriter in stream order, and prefix codes are derived from code lengths alone.
 * The caller keeps the order: block header, tables for a dynamic block, symbols, then the
 * end-of-block symbol, which neither PutMatch nor PutDynamicTables adds.
 */
#include "support/deflate_writer.h"

#include <stdexcept>

// A zero byte is begun whenever the bit count reaches a multiple of 8, so only one bits need
// setting. A count of 0 writes nothing, which PutMatch relies on for symbols without extra bits.
void BitWriter::Put(std::uint32_t value, unsigned count) {
  for (unsigned i = 0; i < count; ++i, ++bitCount_) {
    if (bitCount_ % 8 == 0) bytes_.push_back(0);
    if ((value >> i) & 1) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (1u << (bitCount_ % 8)));
  }
}

// The code 6 of length 3 goes out as 1, 1, 0 and makes the byte 0x03 in an empty writer.
void BitWriter::PutCode(std::uint32_t code, unsigned length) {
  for (unsigned i = length; i-- != 0;) Put((code >> i) & 1, 1);
}

// The skipped bits are already zero, since Put starts each byte at 0. At a byte boundary nothing
// moves.
void BitWriter::AlignToByte() { bitCount_ = bytes_.size() * 8; }

// Lengths must be at most 15. For lengths {2, 1, 3, 3} the first codes are 0, 2 and 6 for 1, 2 and
// 3 bits, which gives the symbols the codes 2, 0, 6 and 7.
PrefixCode MakePrefixCode(const std::vector<std::uint8_t>& lengths) {
  unsigned count[16] = {};
  for (std::uint8_t l : lengths) ++count[l];
  // Symbols without a code must not shift the first code of length 1.
  count[0] = 0;
  std::uint32_t next[16] = {};
  std::uint32_t code = 0;
  for (unsigned bits = 1; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  PrefixCode result{lengths, std::vector<std::uint32_t>(lengths.size())};
  for (std::size_t i = 0; i < lengths.size(); ++i)
    if (lengths[i] != 0) result.Codes[i] = next[lengths[i]]++;
  return result;
}

const PrefixCode& FixedLiteralCode() {
  static const PrefixCode code = [] {
    std::vector<std::uint8_t> lengths(288);
    // Symbols 286 and 287 stand for no length but still take up code space: with all 152 codes of
    // 8 bits the 9-bit codes start at (48 + 152) * 2 = 400.
    for (unsigned i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    return MakePrefixCode(lengths);
  }();
  return code;
}

const PrefixCode& FixedDistanceCode() {
  static const PrefixCode code = MakePrefixCode(std::vector<std::uint8_t>(30, 5));
  return code;
}

void PutBlockHeader(BitWriter& out, bool last, unsigned type) {
  out.Put(last ? 1 : 0, 1);
  out.Put(type, 2);
}

// LEN has 16 bits, so the data may be at most 65535 bytes. Five bytes give LEN 05 00 and NLEN FA
// FF.
void PutStoredBlock(BitWriter& out, bool last, const Bytes& data) {
  PutBlockHeader(out, last, 0);
  out.AlignToByte();
  const auto len = static_cast<std::uint32_t>(data.size());
  out.Put(len, 16);
  out.Put(~len & 0xFFFF, 16);
  for (std::uint8_t b : data) out.Put(b, 8);
}

namespace {
// RFC 1951 section 3.2.5.
const unsigned LengthBases[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const unsigned LengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned DistanceBases[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                    33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const unsigned DistanceExtraBits[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
}  // namespace

void PutMatch(BitWriter& out, const PrefixCode& literals, const PrefixCode& distances,
              unsigned length, unsigned distance) {
  if (length < 3 || length > 258 || distance < 1 || distance > 32768)
    throw std::invalid_argument("match out of range");
  // The largest base not above the length wins, so 258 takes symbol 285 without extra bits. Length
  // 20 has base 19: symbol 269 and the value 1 in 2 extra bits.
  unsigned l = 28;
  while (LengthBases[l] > length) --l;
  literals.Put(out, 257 + l);
  out.Put(length - LengthBases[l], LengthExtraBits[l]);
  // Distance 10 has base 9: symbol 6 and the value 1 in 2 extra bits. The distance is not compared
  // with the output so far.
  unsigned d = 29;
  while (DistanceBases[d] > distance) --d;
  distances.Put(out, d);
  out.Put(distance - DistanceBases[d], DistanceExtraBits[d]);
}

std::vector<LengthSymbol> PlainLengthSymbols(const std::vector<std::uint8_t>& lengths) {
  std::vector<LengthSymbol> symbols;
  for (std::uint8_t l : lengths) symbols.push_back({l});
  return symbols;
}

// The symbols describe the nl literal lengths and then the nd distance lengths as one sequence.
// Whether they add up to nl + nd is not checked.
void PutDynamicTables(BitWriter& out, unsigned nl, unsigned nd, const std::vector<LengthSymbol>& symbols) {
  static const unsigned Order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  // 13 codes of 4 bits and 6 of 5 bits: a complete code.
  std::vector<std::uint8_t> lengths(19);
  for (unsigned i = 0; i < 19; ++i) lengths[i] = i < 13 ? 4 : 5;
  const PrefixCode code = MakePrefixCode(lengths);
  out.Put(nl - 257, 5);
  out.Put(nd - 1, 5);
  out.Put(19 - 4, 4);
  for (unsigned i = 0; i < 19; ++i) out.Put(lengths[Order[i]], 3);
  static const unsigned ExtraBits[3] = {2, 3, 7};
  for (const LengthSymbol& s : symbols) {
    code.Put(out, s.Symbol);
    if (s.Symbol >= 16) out.Put(s.Extra, ExtraBits[s.Symbol - 16]);
  }
}

Bytes StreamCutBeforeEndOfBlock(Bytes& output) {
  std::vector<std::uint8_t> literal(257, 0);
  literal['a'] = 1;
  literal[256] = 1;
  std::vector<std::uint8_t> all(literal);
  all.push_back(0);  // no distance codes
  const PrefixCode code = MakePrefixCode(literal);
  BitWriter w;
  PutBlockHeader(w, true, 2);
  PutDynamicTables(w, 257, 1, PlainLengthSymbols(all));
  output.clear();
  // Each literal is one bit, so they fill the byte in which the tables end. The header and tables
  // take 1106 bits, so six literals follow and the end-of-block code starts byte 140.
  while (w.BitCount() % 8 != 0) {
    code.Put(w, 'a');
    output.push_back('a');
  }
  const std::size_t whole = w.Data().size();
  code.Put(w, 256);
  if (code.Codes[256] != 1) throw std::logic_error("the end of block is not all one bits");
  return Bytes(w.Data().begin(), w.Data().begin() + static_cast<std::ptrdiff_t>(whole));
}
