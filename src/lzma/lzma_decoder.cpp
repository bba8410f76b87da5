// The LZMA decoder.
//
// Format notes: the stream is range coded. The decoder starts with Range 0xFFFFFFFF and Code
// taken from the stream's first five bytes (the first one 0), and takes one more byte whenever
// Range falls below 2^24, so that it reads exactly the bytes the encoder wrote. Each bit is coded
// with an 11-bit probability that adapts by a 32nd of the distance to its bound; direct bits
// halve Range. Symbols: a literal (8 bits through a tree chosen by the low lp bits of the
// position and the high lc bits of the byte before; after a match it follows the byte at the
// last distance as long as their bits agree), a match (a length, then a distance from a 6-bit
// slot and its extra bits), or a repeat of one of the last four distances (with a length, or one
// byte at the last distance). A 12-value state of the recent symbols picks the probabilities.
// The distance 0xFFFFFFFF is the end marker.
//
// Outcomes, one place each: the header (Damaged, OutOfMemory) in DecodeLzma; the stream's
// errors in RunStream; the end in Finish.
//
// The window is a ring of a multiple of 16 bytes, so that its position gives the low bits of
// the stream position that pb and lp take. The decoding loop keeps the range coder, the state
// and the window position in locals. It stops for the careful work only at a limit: the end of
// the ring, a full output piece, or the entry's size. A match that would run past the end of the
// ring, or over a source that wraps, is copied by a careful loop. Past the end of the input the
// reader hands out zero bytes and marks the input as ended; the next stop finds the mark, at
// most one output piece later.

#include "lzma/FWSFXLzma19.h"

#include "extract/crc32.h"
#include "extract/entry_input.h"
#include "startup/file_access.h"

namespace {

constexpr unsigned ProbabilityBits = 11;
constexpr std::uint16_t ProbabilityStart = 1 << (ProbabilityBits - 1);
constexpr unsigned AdaptShift = 5;
constexpr std::uint32_t RangeTop = 1u << 24;

constexpr unsigned States = 12;
constexpr unsigned MaxPosStates = 16;       // 2^pb, pb at most 4
constexpr unsigned FirstLiteralState = 7;   // below: the last symbol was a literal
constexpr unsigned MinMatchLength = 2;
constexpr unsigned EndMarkerDistance = 0xFFFFFFFF;
constexpr std::uint8_t LargestProperties = 9 * 5 * 5;  // lc < 9, lp < 5, pb < 5
constexpr std::uint32_t SmallestDictionary = 4096;
constexpr std::uint32_t ZipHeaderSize = 9;

// The probabilities of a length coder: two choices, a 3-bit tree per position state for 2..9
// and 10..17, one 8-bit tree for 18..273.
constexpr unsigned Choice = 0;
constexpr unsigned Choice2 = 1;
constexpr unsigned LowLengths = 2;
constexpr unsigned MidLengths = LowLengths + MaxPosStates * 8;
constexpr unsigned HighLengths = MidLengths + MaxPosStates * 8;
constexpr unsigned LengthCoderSize = HighLengths + 256;

// The model, as offsets into one array of probabilities.
constexpr unsigned IsMatch = 0;                              // [state][pos state]
constexpr unsigned IsRep0Long = IsMatch + States * MaxPosStates;  // [state][pos state]
constexpr unsigned IsRep = IsRep0Long + States * MaxPosStates;
constexpr unsigned IsRepG0 = IsRep + States;
constexpr unsigned IsRepG1 = IsRepG0 + States;
constexpr unsigned IsRepG2 = IsRepG1 + States;
constexpr unsigned SlotCoders = IsRepG2 + States;             // 4 trees of 6 bits
constexpr unsigned EndSlotModel = 14;                          // slots from here: direct bits
constexpr unsigned SlotExtras = SlotCoders + 4 * 64;          // reverse trees of slots 4..13
constexpr unsigned AlignBits = 4;
constexpr unsigned AlignCoder = SlotExtras + 115;             // 1 + the largest index used there
constexpr unsigned LengthCoder = AlignCoder + (1u << AlignBits);
constexpr unsigned RepLengthCoder = LengthCoder + LengthCoderSize;
constexpr unsigned LiteralCoders = RepLengthCoder + LengthCoderSize;  // 0x300 per literal state
constexpr unsigned LiteralCoderSize = 0x300;

constexpr std::uint32_t InputSize = 32768;
// The largest window taken: the block's size then stays within 31 bits. No 32-bit process has
// that much room in one piece.
constexpr std::uint32_t LargestWindow = 0x7F000000;

// The block of the last stream, kept between entries when it is at most LzmaKeptBlockLimit.
std::uint8_t* Block;
std::uint32_t BlockSize;

// What a stream needs beside the decoding loop's locals.
struct Stream {
  std::uint16_t* Model;
  std::uint8_t* Window;
  std::uint32_t WindowSize;  // a multiple of 16
  std::uint8_t* Input;       // InputSize bytes
  const std::uint8_t* InputEnd;
  bool InputEnded;           // the entry's input gave no more: zero bytes are handed out
  bool EndMarker;
  unsigned Lc;
  unsigned LpMask;
  unsigned PbMask;
  std::uint32_t Flushed;     // window[Flushed, pos) is not written yet
  std::uint32_t Filled;      // the window once the ring has turned, 0 before
};

// Refills the input buffer from the entry's input and returns its start. At the end of the input
// the buffer holds a single zero byte and InputEnded is set.
[[gnu::noinline]] const std::uint8_t* RefillInput(Stream& s) {
  std::int32_t got = ReadEntryInput(s.Input, static_cast<std::int32_t>(InputSize));
  CompressedLeft -= got;
  if (got <= 0) {
    s.InputEnded = true;
    s.Input[0] = 0;
    got = 1;
  }
  s.InputEnd = s.Input + got;
  return s.Input;
}

// Writes window[Flushed, to) in pieces of at most OutputPieceSize, each into RunningCrc; false,
// and nothing written, once the input has ended.
[[gnu::noinline]] bool Flush(Stream& s, std::uint32_t to) {
  if (s.InputEnded) return false;
  while (s.Flushed < to) {
    std::uint32_t count = to - s.Flushed;
    if (count > OutputPieceSize) count = OutputPieceSize;
    const std::uint8_t* const bytes = s.Window + s.Flushed;
    WriteOutput(OutputHandle, bytes, count, OutputName.c_str());
    UpdateCrc(bytes, static_cast<std::int32_t>(count), RunningCrc);
    s.Flushed += count;
  }
  return true;
}

// Writes the rest of the full ring, which then starts again at 0; false once the input has ended.
[[gnu::noinline]] bool TurnRing(Stream& s) {
  if (!Flush(s, s.WindowSize)) return false;
  s.Filled = s.WindowSize;
  s.Flushed = 0;
  return true;
}

struct RangeDecoder {
  std::uint32_t Range;
  std::uint32_t Code;
  const std::uint8_t* In;
  const std::uint8_t* End;
  Stream* S;

  std::uint32_t NextByte() {
    if (In == End) {
      In = RefillInput(*S);
      End = S->InputEnd;
    }
    return *In++;
  }

  unsigned Bit(std::uint16_t* p) {
    const std::uint32_t bound = (Range >> ProbabilityBits) * *p;
    unsigned bit;
    if (Code < bound) {
      Range = bound;
      *p = static_cast<std::uint16_t>(*p + (((1u << ProbabilityBits) - *p) >> AdaptShift));
      bit = 0;
    } else {
      Range -= bound;
      Code -= bound;
      *p = static_cast<std::uint16_t>(*p - (*p >> AdaptShift));
      bit = 1;
    }
    if (Range < RangeTop) {
      Range <<= 8;
      Code = (Code << 8) | NextByte();
    }
    return bit;
  }

  // A tree of bits, high bit first; the value without the tree's leading 1.
  unsigned Tree(std::uint16_t* p, unsigned bits) {
    unsigned m = 1;
    for (unsigned i = 0; i < bits; ++i) m = (m << 1) | Bit(p + m);
    return m - (1u << bits);
  }

  // A tree of bits, low bit first.
  unsigned ReverseTree(std::uint16_t* p, unsigned bits) {
    unsigned m = 1;
    unsigned value = 0;
    for (unsigned i = 0; i < bits; ++i) {
      const unsigned bit = Bit(p + m);
      m = (m << 1) | bit;
      value |= bit << i;
    }
    return value;
  }

  std::uint32_t DirectBits(unsigned bits) {
    std::uint32_t value = 0;
    do {
      Range >>= 1;
      const std::uint32_t bit = Code >= Range ? 1 : 0;
      if (bit != 0) Code -= Range;
      value = (value << 1) | bit;
      if (Range < RangeTop) {
        Range <<= 8;
        Code = (Code << 8) | NextByte();
      }
    } while (--bits != 0);
    return value;
  }

  // A length of a match.
  unsigned Length(std::uint16_t* coder, unsigned posState) {
    if (Bit(coder + Choice) == 0) return MinMatchLength + Tree(coder + LowLengths + posState * 8, 3);
    if (Bit(coder + Choice2) == 0) return MinMatchLength + 8 + Tree(coder + MidLengths + posState * 8, 3);
    return MinMatchLength + 16 + Tree(coder + HighLengths, 8);
  }

  // The distance (less one) of a new match of the given length.
  std::uint32_t Distance(std::uint16_t* model, unsigned length) {
    const unsigned lengthState = length - MinMatchLength < 3 ? length - MinMatchLength : 3;
    const unsigned slot = Tree(model + SlotCoders + lengthState * 64, 6);
    if (slot < 4) return slot;
    const unsigned bits = (slot >> 1) - 1;
    std::uint32_t distance = (2 | (slot & 1)) << bits;
    if (slot < EndSlotModel) return distance + ReverseTree(model + SlotExtras + distance - slot, bits);
    distance += DirectBits(bits - AlignBits) << AlignBits;
    return distance + ReverseTree(model + AlignCoder, AlignBits);
  }
};

// The end of the stream: what is left of the window is written, and the stream must have ended
// where its input and the entry's size end, with the range coder's Code at 0 (taken is true when
// the input buffer is used up).
DecodeOutcome Finish(Stream& s, std::uint32_t pos, std::uint32_t code, bool taken) {
  if (!Flush(s, pos)) return DecodeOutcome::Damaged;
  const bool whole = code == 0 && taken && CompressedLeft <= 0 && UncompressedLeft == 0;
  return whole ? DecodeOutcome::Done : DecodeOutcome::Damaged;
}

// The position in the window of the byte at the distance (less one) back from pos.
inline std::uint32_t Back(std::uint32_t pos, std::uint32_t distance, std::uint32_t windowSize) {
  const std::uint32_t at = pos - distance - 1;
  return at < windowSize ? at : at + windowSize;  // below 0: the window is below 2^31
}

// Decodes the stream behind the zip header.
DecodeOutcome RunStream(Stream& s) {
  RangeDecoder rc{0xFFFFFFFF, 0, s.InputEnd, s.InputEnd, &s};
  const std::uint32_t first = rc.NextByte();
  for (int i = 0; i < 4; ++i) rc.Code = (rc.Code << 8) | rc.NextByte();
  if (first != 0 || rc.Code == 0xFFFFFFFF) return DecodeOutcome::Damaged;

  std::uint16_t* const model = s.Model;
  std::uint8_t* const window = s.Window;
  const std::uint32_t windowSize = s.WindowSize;
  const unsigned lc = s.Lc;
  const unsigned lpMask = s.LpMask;
  const unsigned pbMask = s.PbMask;
  unsigned state = 0;
  std::uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;  // the last four distances (less one)
  std::uint32_t pos = 0;
  std::uint32_t limit = 0;
  unsigned previous = 0;

  for (;;) {
    if (pos >= limit) {
      // The careful stop: the end of the ring, a full piece, the entry's size, the input's end.
      if (pos == windowSize) {
        if (!TurnRing(s)) return DecodeOutcome::Damaged;
        pos = 0;
      } else if (!Flush(s, pos - s.Flushed >= OutputPieceSize ? s.Flushed + OutputPieceSize : s.Flushed)) {
        return DecodeOutcome::Damaged;
      }
      const std::uint64_t left = UncompressedLeft - (pos - s.Flushed);  // past the size: huge
      if (left == 0 && !s.EndMarker && rc.Code == 0) return Finish(s, pos, rc.Code, rc.In == rc.End);
      limit = s.Flushed + OutputPieceSize < windowSize ? s.Flushed + OutputPieceSize : windowSize;
      if (left < limit - pos) limit = pos + static_cast<std::uint32_t>(left);
    }

    const unsigned posState = pos & pbMask;
    if (rc.Bit(model + IsMatch + state * MaxPosStates + posState) == 0) {
      std::uint16_t* const coder =
          model + LiteralCoders + LiteralCoderSize * (((pos & lpMask) << lc) + (previous >> (8 - lc)));
      unsigned symbol = 1;
      if (state < FirstLiteralState) {
        do symbol = (symbol << 1) | rc.Bit(coder + symbol);
        while (symbol < 0x100);
      } else {
        // After a match the byte at the last distance picks the probabilities (offset 0x100 or
        // 0x200 by its bit, at 0x100 of match) for as long as its bits and the literal's agree.
        unsigned match = window[Back(pos, rep0, windowSize)];
        unsigned offset = 0x100;
        do {
          match <<= 1;
          const unsigned bit = rc.Bit(coder + offset + (match & offset) + symbol);
          symbol = (symbol << 1) | bit;
          offset &= bit != 0 ? match : ~match;
        } while (symbol < 0x100);
      }
      previous = symbol & 0xFF;
      window[pos++] = static_cast<std::uint8_t>(previous);
      state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
      continue;
    }

    // A match: a new distance, or one of the last four, and its length.
    unsigned length;
    if (rc.Bit(model + IsRep + state) == 0) {
      length = rc.Length(model + LengthCoder, posState);
      const std::uint32_t distance = rc.Distance(model, length);
      if (distance == EndMarkerDistance) return Finish(s, pos, rc.Code, rc.In == rc.End);
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      rep0 = distance;
      state = state < FirstLiteralState ? 7 : 10;
    } else {
      length = 1;  // one byte at the last distance, unless a length follows
      unsigned next = 9;
      if (rc.Bit(model + IsRepG0 + state) != 0) {
        std::uint32_t distance = rep1;
        if (rc.Bit(model + IsRepG1 + state) != 0) {
          distance = rep2;
          if (rc.Bit(model + IsRepG2 + state) != 0) {
            distance = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = distance;
        length = 0;
      }
      if (length == 0 || rc.Bit(model + IsRep0Long + state * MaxPosStates + posState) != 0) {
        length = rc.Length(model + RepLengthCoder, posState);
        next = 8;
      }
      state = state < FirstLiteralState ? next : 11;
    }
    const std::uint32_t distance = rep0;
    if (distance >= pos && distance >= s.Filled) return DecodeOutcome::Damaged;

    std::uint32_t from = Back(pos, distance, windowSize);
    if (length <= windowSize - pos && length <= windowSize - from) {
      // Neither the copy nor its source reaches the end of the ring.
      std::uint8_t* to = window + pos;
      const std::uint8_t* source = window + from;
      pos += length;
      do *to++ = *source++;
      while (--length != 0);
    } else do {
      if (pos == windowSize) {
        if (!TurnRing(s)) return DecodeOutcome::Damaged;
        pos = 0;
        limit = 0;  // the limits count from where the ring stood
      }
      window[pos++] = window[from];
      if (++from == windowSize) from = 0;
    } while (--length != 0);
    previous = window[pos - 1];
  }
}

}  // namespace

DecodeOutcome DecodeLzma(bool endMarker) {
  std::uint8_t header[ZipHeaderSize];
  const std::int32_t got = ReadEntryInput(header, ZipHeaderSize);
  CompressedLeft -= got;
  if (got != static_cast<std::int32_t>(ZipHeaderSize) || header[2] != 5 || header[3] != 0 ||
      header[4] >= LargestProperties)
    return DecodeOutcome::Damaged;
  Stream s{};
  unsigned properties = header[4];
  s.Lc = properties % 9;
  properties /= 9;
  const unsigned lp = properties % 5;
  s.LpMask = (1u << lp) - 1;
  s.PbMask = (1u << (properties / 5)) - 1;
  s.EndMarker = endMarker;

  const std::uint32_t dictionary =
      header[5] | header[6] << 8 | header[7] << 16 | static_cast<std::uint32_t>(header[8]) << 24;
  std::uint32_t window = UncompressedLeft < dictionary ? static_cast<std::uint32_t>(UncompressedLeft) : dictionary;
  if (window < SmallestDictionary) window = SmallestDictionary;
  if (window > LargestWindow) return DecodeOutcome::OutOfMemory;
  window = (window + 15) & ~15u;
  const std::uint32_t probabilities = LiteralCoders + (LiteralCoderSize << (s.Lc + lp));
  const std::uint32_t size = probabilities * 2 + InputSize + window;
  if (BlockSize < size) {
    ReleaseLzmaMemory();
    Block = static_cast<std::uint8_t*>(AllocateBlock(size));
    if (Block == nullptr) return DecodeOutcome::OutOfMemory;
    BlockSize = size;
  }
  s.Model = reinterpret_cast<std::uint16_t*>(Block);
  for (std::uint32_t i = 0; i < probabilities; ++i) s.Model[i] = ProbabilityStart;
  s.Input = Block + probabilities * 2;
  s.InputEnd = s.Input;
  s.Window = s.Input + InputSize;
  s.WindowSize = window;
  // When the output bound ends the program inside, the program's end frees the block.
  const DecodeOutcome outcome = RunStream(s);
  if (BlockSize > LzmaKeptBlockLimit) ReleaseLzmaMemory();
  return outcome;
}

void ReleaseLzmaMemory() {
  FreeBlock(Block);
  Block = nullptr;
  BlockSize = 0;
}
