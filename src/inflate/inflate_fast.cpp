// The decoder's fast loop and its match copy (see block_state.h), in a file of its own so that a
// build may compile it for speed apart from the rest of the decoder.

#include <cstring>

#include "inflate/block_state.h"

namespace {

// mask(n) = 2^n - 1 for n = 0..16.
const std::uint16_t BitMask[17] = {0,     1,     3,     7,     15,    31,    63,    127,  255,
                                   511,   1023,  2047,  4095,  8191,  16383, 32767, 65535};

const HuffEntry NoDistanceCode = {HuffInvalid, 0, 0, nullptr};

constexpr unsigned WordBytes = sizeof(BitWord);

inline BitWord PeekWord(const std::uint8_t* p) {
  BitWord v;
  std::memcpy(&v, p, WordBytes);
  return v;
}

inline void PokeWord(std::uint8_t* p, BitWord v) { std::memcpy(p, &v, WordBytes); }

// The copy of a match whose source and target lie within the ring: length bytes from `from` to
// `out`, distance bytes back in the output. In chunks of 32 bytes, word by word in increasing
// order, the first chunk whatever the length (nine matches in ten are shorter), so writing up to
// 31 bytes beyond the match (less than CopyOverrun): when the distance is at least a word, every
// word read was written before. A distance of 1 repeats one byte; the other short distances go
// byte by byte.
constexpr unsigned CopyChunk = 32;

inline void CopyChunkOfWords(std::uint8_t* out, const std::uint8_t* from) {
#pragma GCC unroll 8
  for (unsigned i = 0; i < CopyChunk; i += WordBytes) PokeWord(out + i, PeekWord(from + i));
}

inline void CopyWords(std::uint8_t* out, const std::uint8_t* from, unsigned distance, unsigned length) {
  std::uint8_t* const end = out + length;
  if (distance >= WordBytes) {
    CopyChunkOfWords(out, from);
    while ((out += CopyChunk) < end) CopyChunkOfWords(out, from += CopyChunk);
  } else if (distance == 1) {
    const BitWord repeated = BitWord(*from) * (~BitWord(0) / 0xFF);
    do {
      for (unsigned i = 0; i < CopyChunk; i += WordBytes) PokeWord(out + i, repeated);
    } while ((out += CopyChunk) < end);
  } else {
    do *out++ = *from++;
    while (out < end);
  }
}

}  // namespace

// Each refill loads one word at the input position and claims the whole bytes that fit above
// the bits held, leaving at least WordBits - 8 bits (24 or 56); the bits above the count are the
// stream's next bits as well. A round refills at the top, where FastLiterals root-table entries
// of at most 9 bits fit, and after literals that a length or link follows; then with a 64-bit
// word no more (the rest of a length code, its extra bits, a distance code and its extra bits
// take at most 6 + 5 + 15 + 13 bits), with a 32-bit word again after the length (a length code
// and its extra bits take at most 20 bits), and before the distance's extra bits when the bits
// left do not hold them. No refill claims more than it loads, and a round consumes at most
// 54 + 6 + 5 + 15 + 13 bits with a 64-bit word and 9 + 15 + 5 + 15 + 13 with a 32-bit one, so
// neither the loads nor the bytes taken reach beyond FastInputMargin from the round's start.
CodesResult DecodeFast(BlockState& s, const HuffEntry* lroot, unsigned lbits, const HuffEntry* droot,
                       unsigned dbits) {
  BitWord bits = s.Bits;
  unsigned count = s.Count;
  const std::uint8_t* in = s.In;
  const std::uint8_t* const inLimit = s.End - FastInputMargin;
  std::uint8_t* const w = Window;
  std::uint8_t* out = w + s.Pos;
  std::uint8_t* const outLimit = w + HalfEnd(s.Pos) - FastWindowMargin;
  const unsigned matchLimit = HalfEnd(s.Pos) - CopyOverrun;  // a window position
  // Until the first half is written out the position counts the output so far, and a distance
  // may not exceed it; no half ends inside the loop before its last match. A source that lies
  // beyond sourceLimit takes the match copy of the window, and a distance is checked only there:
  // until the first half is written out that is every source in the second half, where a
  // distance beyond the output so far leads, since the loop's matches end before matchLimit.
  const unsigned reach = HistoryFull ? WindowRing : 0;
  const unsigned sourceLimit = (HistoryFull ? WindowRing : WindowSize) - CopyOverrun;
  const BitWord lmask = LowBits(~BitWord(0), lbits);
  BitWord dmask = LowBits(~BitWord(0), dbits);
  if (droot == nullptr) {  // a block without distance codes: a length fails as an invalid code
    droot = &NoDistanceCode;
    dmask = 0;
  }
  CodesResult result = CodesResult::Careful;
  const HuffEntry* e;

  auto refill = [&] {
    bits |= LittleWord(in) << count;
    in += (WordBits - 1 - count) >> 3;
    count |= WordBits - 8;
  };
  auto consume = [&](unsigned n) {
    bits >>= n;
    count -= n;
  };

  while (in <= inLimit && out <= outLimit) {
    refill();
    // Every entry's bits are consumed before its kind is looked at: a literal, a length, the end
    // of block and a link alike take them, and an invalid code fails anyway.
    e = lroot + (bits & lmask);
    consume(e->Bits);
    if (e->Extra == HuffLiteral) {
      // Up to FastLiterals literals of the root table from one load; the entry after the last
      // one is looked at with the bits left.
      *out++ = static_cast<std::uint8_t>(e->Value);
      unsigned literals = 1;
      do {
        e = lroot + (bits & lmask);
        consume(e->Bits);
        if (e->Extra != HuffLiteral) break;
        *out++ = static_cast<std::uint8_t>(e->Value);
      } while (++literals < FastLiterals);
      if (e->Extra == HuffLiteral) continue;
      refill();
    }
    if (e->Extra >= HuffEndOfBlock) {  // not a length of the root table
      while (e->Extra > HuffLiteral) {  // a link into a sub-table, or an invalid code
        if (e->Extra == HuffInvalid) goto failed;
        e = e->Next + (bits & BitMask[e->Extra - 16u]);
        consume(e->Bits);
      }
      if (e->Extra == HuffLiteral) {
        *out++ = static_cast<std::uint8_t>(e->Value);
        continue;
      }
      if (e->Extra == HuffEndOfBlock) {
        result = CodesResult::EndOfBlock;
        break;
      }
    }
    const unsigned length = e->Value + static_cast<unsigned>(bits & BitMask[e->Extra]);
    consume(e->Extra);
    if constexpr (WordBits < 64) refill();
    e = droot + (bits & dmask);
    consume(e->Bits);
    while (e->Extra > HuffLiteral) {
      if (e->Extra == HuffInvalid) goto failed;
      e = e->Next + (bits & BitMask[e->Extra - 16u]);
      consume(e->Bits);
    }
    if constexpr (WordBits < 64) {
      if (count < e->Extra) refill();
    }
    const unsigned distance = e->Value + static_cast<unsigned>(bits & BitMask[e->Extra]);
    consume(e->Extra);
    const unsigned pos = static_cast<unsigned>(out - w);
    const unsigned from = (pos - distance) & (WindowRing - 1);
    // A match that reaches the end of the half ends the loop. A source that lies before the
    // position ends before the end of the half; one that lies at the ring's other end may run
    // over its end.
    const bool last = pos + length > matchLimit;
    if (last || from + length > sourceLimit) {
      if (distance > pos + reach) goto failed;
      out = w + CopyMatch(pos, from, length);
      if (last) break;
      continue;
    }
    CopyWords(out, w + from, distance, length);
    out += length;
  }
  goto done;
failed:
  result = CodesResult::Failed;
done:
  // Hand back the whole bytes still held; they all came from this buffer.
  unsigned back = count >> 3;
  const std::size_t taken = static_cast<std::size_t>(in - InBuffer);
  if (back > taken) back = static_cast<unsigned>(taken);
  in -= back;
  count -= back * 8;
  s.Bits = LowBits(bits, count);
  s.Count = count;
  s.In = in;
  s.Pos = static_cast<unsigned>(out - w);
  return result;
}
