// The decoder's fast loop and its match copies (see block_state.h), in a file of their own so that
// a build may compile them for speed apart from the rest of the decoder.

#include <cstring>

#include "inflate/block_state.h"

namespace {

// mask(n) = 2^n - 1 for n = 0..16.
const std::uint16_t BitMask[17] = {0,     1,     3,     7,     15,    31,    63,    127,  255,
                                   511,   1023,  2047,  4095,  8191,  16383, 32767, 65535};

// Copies exactly n bytes; safe when the ranges overlap with the source ahead of the target.
inline void MoveBytes(std::uint8_t* to, const std::uint8_t* from, unsigned n) {
  if (n >= 16) {
    std::memmove(to, from, n);
  } else if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else {
    for (unsigned i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

unsigned CopyMatch(unsigned pos, unsigned d, unsigned length) {
  std::uint8_t* const w = Window;
  while (length != 0) {
    d &= WindowSize - 1;
    unsigned piece = WindowSize - (d > pos ? d : pos);
    if (piece > length) piece = length;
    length -= piece;
    const int gap = static_cast<int>(pos) - static_cast<int>(d);
    if (gap >= static_cast<int>(piece) || gap < 0) {
      MoveBytes(w + pos, w + d, piece);  // apart, or the source ahead: increasing order holds
    } else if (gap == 1) {
      std::memset(w + pos, w[d], piece);
    } else if (gap >= 8) {
      unsigned i = 0;
      for (; i + 8 <= piece; i += 8) std::memcpy(w + pos + i, w + d + i, 8);
      for (; i < piece; ++i) w[pos + i] = w[d + i];
    } else {
      for (unsigned i = 0; i < piece; ++i) w[pos + i] = w[d + i];
    }
    pos += piece;
    d += piece;
    if (pos == WindowSize) {
      FlushWindow(pos);
      pos = 0;
    }
  }
  return pos;
}

namespace {

// Copies n bytes between ranges that do not overlap, in chunks and without touching a byte
// outside the target: the window ahead of the target still holds history.
inline void CopyApart(std::uint8_t* to, const std::uint8_t* from, unsigned n) {
  if (n >= 16) {
    unsigned i = 0;
    for (; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else {
    MoveBytes(to, from, n);
  }
}

}  // namespace

// Each refill loads one word at the input position and claims the whole bytes that fit above
// the bits held, leaving at least WordBits - 8 bits; the bits above the count are the stream's
// next bits as well. A round refills at the top and again before a code that the bits held
// might not cover: with a 64-bit word once more at most (before a length or distance code, each
// part after it fits), with a 32-bit word at most three times more (before a code after two
// literals, after the length code, before the distance's extra bits). No refill claims more than
// it loads, and a round consumes at most 15 + 15 + 5 + 15 + 13 bits, so neither the loads nor the
// bytes taken reach beyond FastInputMargin from the round's start.
CodesResult DecodeFast(BlockState& s, const HuffEntry* lroot, unsigned lbits, const HuffEntry* droot,
                       unsigned dbits) {
  BitWord bits = s.Bits;
  unsigned count = s.Count;
  const std::uint8_t* in = s.In;
  const std::uint8_t* const inLimit = s.End - FastInputMargin;
  std::uint8_t* const w = Window;
  std::uint8_t* out = w + s.Pos;
  std::uint8_t* const outLimit = w + FastWindowLimit;
  const BitWord lmask = LowBits(~BitWord(0), lbits);
  const BitWord dmask = LowBits(~BitWord(0), dbits);
  CodesResult result = CodesResult::Careful;
  const HuffEntry* e;

  auto refill = [&] {
    bits |= LoadWord(in) << count;
    in += (WordBits - 1 - count) >> 3;
    count |= WordBits - 8;
  };
  auto consume = [&](unsigned n) {
    bits >>= n;
    count -= n;
  };

  while (in <= inLimit && out <= outLimit) {
    refill();
    e = lroot + (bits & lmask);
    if (e->Extra == HuffLiteral) {
      // Up to three literals from one 64-bit load (at least 56 bits, and a code takes at most
      // 15); two from a 32-bit load when the first left room for a whole code.
      consume(e->Bits);
      *out++ = static_cast<std::uint8_t>(e->Value);
      if constexpr (WordBits < 64) {
        if (count < MaxCodeBits) continue;
      }
      e = lroot + (bits & lmask);
      if (e->Extra == HuffLiteral) {
        consume(e->Bits);
        *out++ = static_cast<std::uint8_t>(e->Value);
        if constexpr (WordBits < 64) continue;
        e = lroot + (bits & lmask);
        if (e->Extra == HuffLiteral) {
          consume(e->Bits);
          *out++ = static_cast<std::uint8_t>(e->Value);
          continue;
        }
      }
      refill();
    }
    while (e->Extra > HuffLiteral) {  // a link into a sub-table, or an invalid code
      if (e->Extra == HuffInvalid) goto failed;
      consume(e->Bits);
      e = e->Next + (bits & BitMask[e->Extra - 16u]);
    }
    consume(e->Bits);
    if (e->Extra == HuffLiteral) {
      *out++ = static_cast<std::uint8_t>(e->Value);
      continue;
    }
    if (e->Extra == HuffEndOfBlock) {
      result = CodesResult::EndOfBlock;
      break;
    }
    if (droot == nullptr) goto failed;
    if constexpr (WordBits < 64) refill();  // the length's extra bits and the distance code fit
    const unsigned length = e->Value + static_cast<unsigned>(bits & BitMask[e->Extra]);
    consume(e->Extra);
    e = droot + (bits & dmask);
    while (e->Extra > HuffLiteral) {
      if (e->Extra == HuffInvalid) goto failed;
      consume(e->Bits);
      e = e->Next + (bits & BitMask[e->Extra - 16u]);
    }
    consume(e->Bits);
    if constexpr (WordBits < 64) refill();
    const unsigned pos = static_cast<unsigned>(out - w);
    const unsigned d = (pos - e->Value - static_cast<unsigned>(bits & BitMask[e->Extra])) & (WindowSize - 1);
    consume(e->Extra);

    if (d + length > WindowSize) {  // the source runs over the end of the window
      out = w + CopyMatch(pos, d, length);
      continue;
    }
    const std::uint8_t* from = w + d;
    const int gap = static_cast<int>(pos) - static_cast<int>(d);
    if (gap >= static_cast<int>(length) || -gap >= static_cast<int>(length)) {
      CopyApart(out, from, length);
    } else if (gap == 1) {
      std::memset(out, *from, length);
    } else if (gap >= 8) {  // overlapping: each chunk reads bytes already written
      unsigned i = 0;
      for (; i + 8 < length; i += 8) std::memcpy(out + i, from + i, 8);
      std::memcpy(out + length - 8, from + length - 8, 8);
    } else {
      for (unsigned i = 0; i < length; ++i) out[i] = from[i];
    }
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
