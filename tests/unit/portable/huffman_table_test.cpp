/*
 * Builds decoding tables from lists of code lengths and decodes every code through them.
 * MakePrefixCode gives the expected codes, Reversed turns them into stream order, and Lookup walks
 * the tables as a decoder would. Status 0 means a complete code, 1 an incomplete one with a usable
 * table, and 2 an over-subscribed one without a table. The chain returned with a table owns its
 * memory and must go to FreeHuffmanTable.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "inflate/FWSFXInflate19.h"
#include "support/core_test.h"
#include "support/deflate_writer.h"

namespace {
class HuffmanTableTest : public CoreTest {};

// Bases and extra bits for symbols from s on, distinct so that a wrong row shows.
const std::uint16_t Bases[32] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010,
                                 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021,
                                 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031};
// The counts repeat after 13, so it is the bases that tell all rows apart. The largest need is 31
// rows, for symbols 257 to 287.
const std::uint8_t Extras[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 1,
                                 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 1, 2, 3};

// Codes are defined from their highest bit, but the stream delivers that bit first, in the lowest
// place: 011 with length 3 becomes 110.
std::uint32_t Reversed(std::uint32_t code, unsigned length) {
  std::uint32_t r = 0;
  for (unsigned i = 0; i < length; ++i) r |= ((code >> i) & 1) << (length - 1 - i);
  return r;
}

// Follows the tables for the stream bits (first bit lowest) as the decoder does.
const HuffEntry* Lookup(const HuffEntry* root, int width, std::uint32_t bits, unsigned* used) {
  const HuffEntry* e = root + (bits & ((1u << width) - 1));
  *used = 0;
  // Such an entry links to a sub-table with Extra - 16 index bits; 19 would mean 3 bits and 8
  // entries. Its own Bits are dropped first, and the bits of all levels add up to the code's
  // length.
  while (e->Extra > HuffLiteral && e->Extra != HuffInvalid) {
    *used += e->Bits;
    bits >>= e->Bits;
    e = e->Next + (bits & ((1u << (e->Extra - 16)) - 1));
  }
  *used += e->Bits;
  return e;
}

struct BuildCase {
  std::vector<std::uint8_t> Lengths;
  unsigned S;      // first symbol with a base
  // The root width asked for; the builder moves it into the range from the shortest to the longest
  // code.
  int WidthIn;
  int Status;
  int WidthOut;    // the root's width
  const char* Shows;
};

std::vector<std::uint8_t> Repeated(std::size_t n, std::uint8_t length) { return std::vector<std::uint8_t>(n, length); }

std::vector<std::uint8_t> FixedLiteralLengths() { return FixedLiteralCode().Lengths; }

// The second 15 makes the code complete: 1/2 + 1/4 and so on to 1/32768, plus 1/32768 once more,
// is 1.
std::vector<std::uint8_t> OneToFifteen() {
  std::vector<std::uint8_t> b;
  for (std::uint8_t l = 1; l <= 15; ++l) b.push_back(l);
  b.push_back(15);
  return b;
}

// The status follows from the sum of 1/2^length: {2, 2, 2} gives 3/4 and is incomplete, {1, 1, 2}
// gives 5/4 and is over-subscribed. A lone 1-bit code gives 1/2 but is accepted as complete.
const BuildCase Cases[] = {
    {{1, 1}, 19, 7, 0, 1, "complete; the width lowered to the longest code"},
    {{2, 2, 2, 2}, 19, 7, 0, 2, "complete"},
    {{3, 1, 2, 3}, 19, 7, 0, 3, "complete, lengths out of order"},
    {{2, 2, 2}, 19, 7, 1, 2, "incomplete"},
    {{0, 0, 3}, 19, 7, 1, 3, "a single 3-bit code is incomplete"},
    {{1}, 19, 7, 0, 1, "a lone 1-bit code counts as complete"},
    {{0, 1}, 0, 6, 0, 1, "a lone 1-bit distance code"},
    {{1, 1, 1}, 19, 7, 2, 0, "over-subscribed"},
    {{1, 1, 2}, 19, 7, 2, 0, "over-subscribed at the longest length"},
    {{2, 2, 2, 2, 2}, 19, 7, 2, 0, "over-subscribed"},
    {OneToFifteen(), 19, 9, 0, 9, "codes up to 15 bits through sub-tables"},
    {FixedLiteralLengths(), 257, 7, 0, 7, "the fixed literal/length code"},
    {Repeated(30, 5), 0, 5, 1, 5, "the fixed distance code: two patterns free"},
    {Repeated(288, 10), 257, 9, 1, 10, "the width raised to the shortest code"},
    {Repeated(19, 0), 19, 7, 0, 0, "no codes at all"},
};

TEST_F(HuffmanTableTest, StatusWidthAndEveryCodeDecodes) {
  std::mt19937 rng(4);
  for (const BuildCase& c : Cases) {
    SCOPED_TRACE(c.Shows);
    // Not null and never followed, so that a null found afterwards was surely written by the
    // builder.
    HuffEntry* root = reinterpret_cast<HuffEntry*>(1);
    HuffEntry* chain = reinterpret_cast<HuffEntry*>(1);
    int width = c.WidthIn;
    const int status = BuildHuffmanTable(c.Lengths.data(), static_cast<unsigned>(c.Lengths.size()), c.S,
                                         Bases, Extras, &root, &chain, &width);
    EXPECT_EQ(status, c.Status);
    if (status >= 2) {
      EXPECT_EQ(chain, nullptr);
      continue;
    }
    EXPECT_EQ(width, c.WidthOut);
    if (c.WidthOut == 0) {
      EXPECT_EQ(root, nullptr);
      EXPECT_EQ(chain, nullptr);
      continue;
    }
    ASSERT_NE(root, nullptr);

    // Every code, followed by random bits, decodes to its symbol and consumes its length.
    const PrefixCode code = MakePrefixCode(c.Lengths);
    unsigned codes = 0;
    for (unsigned symbol = 0; symbol < c.Lengths.size(); ++symbol) {
      const unsigned length = c.Lengths[symbol];
      if (length == 0) continue;
      ++codes;
      // The random bits above the code stand for the next symbols in the stream and must not
      // affect the result.
      const std::uint32_t bits = Reversed(code.Codes[symbol], length) | (rng() << length);
      unsigned used = 0;
      const HuffEntry* e = Lookup(root, width, bits, &used);
      EXPECT_EQ(used, length) << "symbol " << symbol;
      if (symbol >= c.S) {
        EXPECT_EQ(e->Extra, Extras[symbol - c.S]) << "symbol " << symbol;
        EXPECT_EQ(e->Value, Bases[symbol - c.S]) << "symbol " << symbol;
      } else {
        EXPECT_EQ(e->Extra, symbol < 256 ? HuffLiteral : HuffEndOfBlock) << "symbol " << symbol;
        EXPECT_EQ(e->Value, symbol) << "symbol " << symbol;
      }
    }

    // The patterns of a code with room left decode as invalid: count them by walking all
    // patterns of the longest length.
    unsigned longest = 0;
    for (std::uint8_t l : c.Lengths) longest = std::max<unsigned>(longest, l);
    // Limits the walk to 4096 patterns for each case.
    if (longest <= 12) {
      // Sums of powers of two this small are exact in a double, so comparing with 1.0 is too.
      double kraft = 0;
      for (std::uint8_t l : c.Lengths)
        if (l != 0) kraft += 1.0 / (1u << l);
      unsigned invalid = 0;
      for (std::uint32_t bits = 0; bits < (1u << longest); ++bits) {
        unsigned used = 0;
        if (Lookup(root, width, bits, &used)->Extra == HuffInvalid) ++invalid;
      }
      // Judged by the sum and not by the status, because the lone 1-bit code has status 0 and
      // still one invalid pattern.
      EXPECT_EQ(invalid == 0, kraft == 1.0) << codes << " codes";
    }
    FreeHuffmanTable(chain);
  }
}

// The unused pattern needs an entry of its own, or a damaged stream would decode from one that was
// never filled.
TEST_F(HuffmanTableTest, LoneOneBitCodeLeavesItsPartnerInvalid) {
  const std::uint8_t lengths[] = {1};
  HuffEntry* root;
  HuffEntry* chain;
  int width = 6;
  ASSERT_EQ(BuildHuffmanTable(lengths, 1, 0, Bases, Extras, &root, &chain, &width), 0);
  unsigned used = 0;
  EXPECT_EQ(Lookup(root, width, 0, &used)->Value, Bases[0]);
  EXPECT_EQ(Lookup(root, width, 1, &used)->Extra, HuffInvalid);
  FreeHuffmanTable(chain);
}

// Over-subscribed codes and lists without codes give a null chain, so callers can free the result
// without a test.
TEST_F(HuffmanTableTest, FreeingNoChainIsAllowed) { FreeHuffmanTable(nullptr); }
}  // namespace
