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
static_assert((OutputPieceSize & (OutputPieceSize - 1)) == 0, "pieces are cut by a mask");

// The block of the entry in progress, and the one kept from an earlier entry.
std::uint8_t* KeptBlock;
std::size_t KeptSize;

// The input buffer and the end of its bytes; InputEnded once the entry's input gave no more.
std::uint8_t* InputBuffer;
const std::uint8_t* InputEnd;
bool InputEnded;

// Refills the input buffer from the entry's input and returns its start. At the end of the input
// the buffer holds a single zero byte and InputEnded is set.
[[gnu::noinline]] const std::uint8_t* RefillInput() {
  std::int32_t got = ReadEntryInput(InputBuffer, static_cast<std::int32_t>(InputSize));
  if (got <= 0) {
    InputEnded = true;
    InputBuffer[0] = 0;
    got = 1;
  } else {
    CompressedLeft -= got;
  }
  InputEnd = InputBuffer + got;
  return InputBuffer;
}

// Writes window[from, to) in pieces of at most OutputPieceSize, each into RunningCrc.
[[gnu::noinline]] void Flush(const std::uint8_t* window, std::uint32_t from, std::uint32_t to) {
  while (from < to) {
    std::uint32_t count = to - from;
    if (count > OutputPieceSize) count = OutputPieceSize;
    WriteOutput(OutputHandle, window + from, count, OutputName.c_str());
    UpdateCrc(window + from, static_cast<std::int32_t>(count), RunningCrc);
    from += count;
  }
}

struct RangeDecoder {
  std::uint32_t Range;
  std::uint32_t Code;
  const std::uint8_t* In;
  const std::uint8_t* End;

  std::uint32_t NextByte() {
    if (In == End) {
      In = RefillInput();
      End = InputEnd;
    }
    return *In++;
  }

  void Normalize() {
    if (Range < RangeTop) {
      Range <<= 8;
      Code = (Code << 8) | NextByte();
    }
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
    Normalize();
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
      Normalize();
    } while (--bits != 0);
    return value;
  }

  // A length of a match, less MinMatchLength.
  unsigned Length(std::uint16_t* coder, unsigned posState) {
    if (Bit(coder + Choice) == 0) return Tree(coder + LowLengths + posState * 8, 3);
    if (Bit(coder + Choice2) == 0) return 8 + Tree(coder + MidLengths + posState * 8, 3);
    return 16 + Tree(coder + HighLengths, 8);
  }

  // The distance of a match of the given length (less MinMatchLength), less one.
  std::uint32_t Distance(std::uint16_t* model, unsigned length) {
    const unsigned lengthState = length < 3 ? length : 3;
    const unsigned slot = Tree(model + SlotCoders + lengthState * 64, 6);
    if (slot < 4) return slot;
    const unsigned bits = (slot >> 1) - 1;
    std::uint32_t distance = (2 | (slot & 1)) << bits;
    if (slot < EndSlotModel) return distance + ReverseTree(model + SlotExtras + distance - slot, bits);
    distance += DirectBits(bits - AlignBits) << AlignBits;
    return distance + ReverseTree(model + AlignCoder, AlignBits);
  }
};

struct StreamSetting {
  unsigned Lc;
  unsigned LpMask;
  unsigned PbMask;
  bool EndMarker;
};

// The end of the stream: what is left of the window is written, and the stream must have ended
// where its input and the entry's size end, with the range coder's Code at 0.
DecodeOutcome Finish(const RangeDecoder& rc, const std::uint8_t* window, std::uint32_t from, std::uint32_t pos) {
  if (InputEnded) return DecodeOutcome::Damaged;
  Flush(window, from, pos);
  const bool whole = rc.Code == 0 && rc.In == rc.End && CompressedLeft <= 0 && UncompressedLeft == 0;
  return whole ? DecodeOutcome::Done : DecodeOutcome::Damaged;
}

// Decodes the stream behind the zip header with the model and window given.
DecodeOutcome RunStream(const StreamSetting& setting, std::uint16_t* model, std::uint8_t* window,
                        std::uint32_t windowSize) {
  RangeDecoder rc{0xFFFFFFFF, 0, InputEnd, InputEnd};
  const std::uint32_t first = rc.NextByte();
  for (int i = 0; i < 4; ++i) rc.Code = (rc.Code << 8) | rc.NextByte();
  if (first != 0 || rc.Code == 0xFFFFFFFF) return DecodeOutcome::Damaged;

  unsigned state = 0;
  std::uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;
  std::uint32_t pos = 0;       // in the window
  std::uint32_t flushed = 0;   // window[flushed, pos) is not written yet
  std::uint32_t filled = 0;    // the whole window once the ring has turned; before, pos
  std::uint32_t limit = 0;
  unsigned previous = 0;
  const unsigned literalShift = 8 - setting.Lc;

  for (;;) {
    if (pos >= limit) {
      // The careful stop: a damaged input, a full piece, the end of the ring, the entry's size.
      if (InputEnded) return DecodeOutcome::Damaged;
      std::uint32_t pending = pos - flushed;
      if (pos == windowSize || pending > UncompressedLeft) {
        Flush(window, flushed, pos);  // beyond the size this ends the program
        flushed = pos;
        if (pos == windowSize) {
          filled = windowSize;
          pos = flushed = 0;
        }
      } else if (pending >= OutputPieceSize) {
        const std::uint32_t to = flushed + (pending & ~(OutputPieceSize - 1));
        Flush(window, flushed, to);
        flushed = to;
      }
      pending = pos - flushed;
      const std::uint64_t left = UncompressedLeft - pending;
      if (left == 0) {
        if (!setting.EndMarker && rc.Code == 0) return Finish(rc, window, flushed, pos);
        limit = pos + 1;  // only an end marker may follow
      } else {
        limit = flushed + OutputPieceSize < windowSize ? flushed + OutputPieceSize : windowSize;
        if (left < limit - pos) limit = pos + static_cast<std::uint32_t>(left);
      }
    }

    const unsigned posState = pos & setting.PbMask;
    if (rc.Bit(model + IsMatch + state * MaxPosStates + posState) == 0) {
      std::uint16_t* const coder =
          model + LiteralCoders + LiteralCoderSize * (((pos & setting.LpMask) << setting.Lc) + (previous >> literalShift));
      unsigned symbol = 1;
      if (state >= FirstLiteralState) {
        // Follows the byte at the last distance while the bits agree.
        unsigned match = window[pos > rep0 ? pos - rep0 - 1 : pos + windowSize - rep0 - 1];
        do {
          const unsigned matchBit = (match >> 7) & 1;
          match <<= 1;
          const unsigned bit = rc.Bit(coder + ((1 + matchBit) << 8) + symbol);
          symbol = (symbol << 1) | bit;
          if (bit != matchBit) break;
        } while (symbol < 0x100);
      }
      while (symbol < 0x100) symbol = (symbol << 1) | rc.Bit(coder + symbol);
      previous = symbol & 0xFF;
      window[pos++] = static_cast<std::uint8_t>(previous);
      state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
      continue;
    }

    unsigned length;
    if (rc.Bit(model + IsRep + state) != 0) {
      if (rc.Bit(model + IsRepG0 + state) == 0) {
        if (rc.Bit(model + IsRep0Long + state * MaxPosStates + posState) == 0) {
          // One byte at the last distance.
          if (rep0 >= pos && rep0 >= filled) return DecodeOutcome::Damaged;
          state = state < FirstLiteralState ? 9 : 11;
          previous = window[pos > rep0 ? pos - rep0 - 1 : pos + windowSize - rep0 - 1];
          window[pos++] = static_cast<std::uint8_t>(previous);
          continue;
        }
      } else {
        std::uint32_t distance;
        if (rc.Bit(model + IsRepG1 + state) == 0) {
          distance = rep1;
        } else {
          if (rc.Bit(model + IsRepG2 + state) == 0) {
            distance = rep2;
          } else {
            distance = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = distance;
      }
      length = rc.Length(model + RepLengthCoder, posState);
      state = state < FirstLiteralState ? 8 : 11;
    } else {
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      length = rc.Length(model + LengthCoder, posState);
      state = state < FirstLiteralState ? 7 : 10;
      rep0 = rc.Distance(model, length);
      if (rep0 == EndMarkerDistance) return Finish(rc, window, flushed, pos);
    }
    if (rep0 >= pos && rep0 >= filled) return DecodeOutcome::Damaged;

    length += MinMatchLength;
    std::uint32_t from = pos > rep0 ? pos - rep0 - 1 : pos + windowSize - rep0 - 1;
    if (length <= windowSize - pos && length <= windowSize - from) {
      std::uint8_t* to = window + pos;
      const std::uint8_t* source = window + from;
      pos += length;
      do *to++ = *source++;
      while (--length != 0);
    } else {
      // Over the end of the ring, of the copy or of its source.
      if (InputEnded) return DecodeOutcome::Damaged;
      do {
        if (pos == windowSize) {
          Flush(window, flushed, pos);
          filled = windowSize;
          pos = flushed = 0;
        }
        window[pos++] = window[from];
        if (++from == windowSize) from = 0;
      } while (--length != 0);
      limit = 0;  // the limits count from where the ring stood
    }
    previous = window[pos - 1];
  }
}

// Takes a block of at least size bytes: the kept one when it is large enough.
std::uint8_t* TakeBlock(std::size_t size, std::size_t& capacity) {
  if (KeptBlock != nullptr && KeptSize >= size) {
    std::uint8_t* const block = KeptBlock;
    capacity = KeptSize;
    KeptBlock = nullptr;
    return block;
  }
  ReleaseLzmaMemory();
  capacity = size;
  return static_cast<std::uint8_t*>(AllocateBlock(size));
}

// The block of one stream, kept for the next entry or freed however the stream ends: also when
// the output bound ends the program from inside it.
struct StreamBlock {
  std::size_t Capacity = 0;
  std::uint8_t* Bytes;
  explicit StreamBlock(std::size_t size) : Bytes(TakeBlock(size, Capacity)) {}
  StreamBlock(const StreamBlock&) = delete;
  StreamBlock& operator=(const StreamBlock&) = delete;
  ~StreamBlock() {
    InputBuffer = nullptr;
    if (Bytes == nullptr) return;
    if (Capacity <= LzmaKeptBlockLimit) {
      KeptBlock = Bytes;
      KeptSize = Capacity;
    } else {
      FreeBlock(Bytes);
    }
  }
};

// The most one block may take: more than a 32-bit process could ever have.
constexpr std::uint64_t LargestBlock = 0x7FFFFFFF;

}  // namespace

DecodeOutcome DecodeLzma(bool endMarker) {
  std::uint8_t header[ZipHeaderSize];
  const std::int32_t got = ReadEntryInput(header, ZipHeaderSize);
  if (got > 0) CompressedLeft -= got;
  if (got != static_cast<std::int32_t>(ZipHeaderSize) || header[2] != 5 || header[3] != 0 ||
      header[4] >= LargestProperties)
    return DecodeOutcome::Damaged;
  unsigned properties = header[4];
  StreamSetting setting;
  setting.Lc = properties % 9;
  properties /= 9;
  const unsigned lp = properties % 5;
  setting.LpMask = (1u << lp) - 1;
  setting.PbMask = (1u << (properties / 5)) - 1;
  setting.EndMarker = endMarker;

  std::uint32_t dictionary = header[5] | header[6] << 8 | header[7] << 16 | static_cast<std::uint32_t>(header[8]) << 24;
  if (dictionary < SmallestDictionary) dictionary = SmallestDictionary;
  std::uint64_t window = dictionary < UncompressedLeft ? dictionary : UncompressedLeft;
  if (window < SmallestDictionary) window = SmallestDictionary;
  window = (window + 15) & ~std::uint64_t{15};
  const std::uint32_t probabilities = LiteralCoders + (LiteralCoderSize << (setting.Lc + lp));
  const std::uint64_t size = probabilities * std::uint64_t{2} + InputSize + window;
  if (size > LargestBlock) return DecodeOutcome::OutOfMemory;

  const StreamBlock block(static_cast<std::size_t>(size));
  if (block.Bytes == nullptr) return DecodeOutcome::OutOfMemory;
  auto* const model = reinterpret_cast<std::uint16_t*>(block.Bytes);
  for (std::uint32_t i = 0; i < probabilities; ++i) model[i] = ProbabilityStart;
  InputBuffer = block.Bytes + probabilities * 2;
  InputEnd = InputBuffer;
  InputEnded = false;
  return RunStream(setting, model, InputBuffer + InputSize, static_cast<std::uint32_t>(window));
}

void ReleaseLzmaMemory() {
  FreeBlock(KeptBlock);
  KeptBlock = nullptr;
  KeptSize = 0;
}
