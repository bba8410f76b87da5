// Canonical Huffman codes to multi-level lookup tables.
//
// The codes are walked in canonical order (by length, then by symbol). A stack of open tables
// holds, per level, its width and the code pattern at which it was opened; w is the number of
// bits decoded before the current table. A sub-table is made only as wide as the codes below it
// need, and never so that the end-of-block code would run past its end.

#include <cstddef>
#include <cstring>

#include "inflate/FWSFXInflate19.h"
#include "startup/os_access.h"

namespace {
constexpr int MaxCodeBits = 16;  // lengths 0..15, with room for the end-of-block default
constexpr unsigned MaxSymbols = 288;
// An entry's Extra, Bits and Value are its first four bytes.
static_assert(offsetof(HuffEntry, Value) + sizeof(std::uint16_t) == sizeof(std::uint32_t));
}  // namespace

void FreeHuffmanTable(HuffEntry* chain) {
  while (chain != nullptr) {
    HuffEntry* older = chain->Next;
    FreeBlock(chain);
    chain = older;
  }
}

int BuildHuffmanTable(const std::uint8_t* b, unsigned n, unsigned s, const std::uint16_t* d,
                      const std::uint8_t* e, HuffEntry** root, HuffEntry** chain, int* width) {
  *root = nullptr;
  *chain = nullptr;
  const unsigned el = n > 256 ? b[256] : MaxCodeBits;  // length of the end-of-block code

  unsigned count[MaxCodeBits + 1] = {};
  for (unsigned i = 0; i < n; ++i) ++count[b[i]];
  if (count[0] == n) {
    *width = 0;
    return 0;
  }

  // Shortest (k) and longest (g) length; the root width is bounded by both.
  int k = 1;
  while (count[k] == 0) ++k;
  int g = MaxCodeBits;
  while (count[g] == 0) --g;
  int m = *width;
  if (m < k) m = k;
  if (m > g) m = g;

  // Kraft check; the free patterns of the longest length become dummy (invalid) codes.
  int y = 1 << k;
  for (int j = k; j < g; ++j, y <<= 1)
    if ((y -= static_cast<int>(count[j])) < 0) return 2;
  if ((y -= static_cast<int>(count[g])) < 0) return 2;
  count[g] += static_cast<unsigned>(y);

  // Symbols in canonical order.
  unsigned offset[MaxCodeBits + 2];
  offset[1] = 0;
  for (int j = 1; j < g; ++j) offset[j + 1] = offset[j] + count[j];
  unsigned values[MaxSymbols];
  for (unsigned i = 0; i < n; ++i)
    if (b[i] != 0) values[offset[b[i]]++] = i;
  const unsigned valueCount = offset[g];

  HuffEntry* level[MaxCodeBits];       // the table open at each level
  int levelWidth[MaxCodeBits + 1];     // levelWidth[h + 1] is the width of level h
  unsigned levelPattern[MaxCodeBits];  // code pattern at which each level was opened
  levelWidth[0] = 0;
  int h = -1;      // current level, none yet
  int w = 0;       // bits decoded before the current level's table
  unsigned i = 0;  // the current code, bit-reversed
  const unsigned* p = values;
  HuffEntry* q = nullptr;  // the current table
  unsigned z = 0;          // its number of entries
  levelPattern[0] = 0;

  for (; k <= g; ++k) {
    for (unsigned a = count[k]; a-- != 0;) {
      // Open tables down to the level that holds codes of length k.
      while (k > w + levelWidth[h + 1]) {
        w += levelWidth[h + 1];
        ++h;
        const int limit = (g - w) > m ? m : (g - w);
        int j = k - w;
        unsigned f = 1u << j;
        if (f > a + 1) {  // too few codes of this length to fill a j-bit table
          f -= a + 1;
          const unsigned* xp = count + k;
          while (++j < limit) {
            if ((f <<= 1) <= *++xp) break;
            f -= *xp;
          }
        }
        if (static_cast<unsigned>(w + j) > el && static_cast<unsigned>(w) < el)
          j = static_cast<int>(el) - w;  // let the end-of-block code end at this table
        z = 1u << j;
        levelWidth[h + 1] = j;

        HuffEntry* block =
            static_cast<HuffEntry*>(AllocateBlock((z + 1) * sizeof(HuffEntry)));
        if (block == nullptr) {
          FreeHuffmanTable(*chain);
          *chain = nullptr;
          *root = nullptr;
          return TableOutOfMemory;
        }
        std::memset(block, 0, sizeof(HuffEntry));
        block->Next = *chain;
        *chain = block;
        q = block + 1;
        level[h] = q;
        if (h == 0) {
          *root = q;
        } else {
          levelPattern[h] = i;
          HuffEntry link;
          link.Bits = static_cast<std::uint8_t>(levelWidth[h]);
          link.Extra = static_cast<std::uint8_t>(16 + j);
          link.Value = 0;
          link.Next = q;
          level[h - 1][(i & ((1u << w) - 1)) >> (w - levelWidth[h])] = link;
        }
      }

      HuffEntry r;
      r.Bits = static_cast<std::uint8_t>(k - w);
      if (p >= values + valueCount) {
        r.Extra = HuffInvalid;
        r.Value = 0;
      } else if (*p < s) {
        r.Extra = *p < 256 ? HuffLiteral : HuffEndOfBlock;
        r.Value = static_cast<std::uint16_t>(*p++);
      } else {
        r.Extra = e[*p - s];
        r.Value = d[*p - s];
        ++p;
      }

      // Extra, Bits and Value as one word, so that each copy takes two stores.
      std::uint32_t head;
      std::memcpy(&head, &r, sizeof head);
      const unsigned step = 1u << (k - w);
      for (unsigned j = i >> w; j < z; j += step) {
        std::memcpy(&q[j], &head, sizeof head);
        q[j].Next = nullptr;
      }

      // Next code: a bit-reversed increment of the k-bit counter.
      unsigned bit = 1u << (k - 1);
      while (i & bit) {
        i ^= bit;
        bit >>= 1;
      }
      i ^= bit;

      // Close the tables that are full.
      while ((i & ((1u << w) - 1)) != levelPattern[h]) {
        --h;
        w -= levelWidth[h + 1];
        q = level[h];
      }
    }
  }

  *width = levelWidth[1];
  return (y != 0 && g != 1) ? 1 : 0;
}
