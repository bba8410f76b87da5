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
// Outcomes, one place each: the header (Damaged, OutOfMemory) in DecodeLzmaEntry; the stream's
// errors and its end in Decoder::Run.
//
// The window is a ring of a multiple of 16 bytes, so that its position gives the low bits of
// the stream position that pb and lp take. The decoding loop works on one record (Decoder): the
// range coder, the state of the recent symbols, the last distances and the window position. It
// stops for the careful work only at a limit: the end of the ring, where the ring is written
// out, or the entry's size, where a stream without an end marker may end. A match over the end
// of the ring writes the ring out itself. The ring goes out whenever it is full, and at the
// end, in pieces of at most OutputPieceSize. Past the end of the input the reader hands out zero
// bytes and marks the input as ended: nothing is written after that, and the next write or the
// end finds the mark. Output beyond the entry's size reaches WriteOutput with the next write.

#include "lzma/FWSFXLzma19.h"

#include "extract/entry_input.h"
#include "startup/FWSFXVars19.h"
#include "startup/file_access.h"
#include "startup/little_endian.h"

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

// The state after a literal.
constexpr std::uint8_t LiteralNextState[States] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

constexpr std::uint32_t InputSize = 32768;
// The largest window taken: the block's size then stays within 31 bits. No 32-bit process has
// that much room in one piece.
constexpr std::uint32_t LargestWindow = 0x7F000000;

// The block of one stream (model, input buffer, window), freed however the stream ends: also
// when the output bound ends the program inside it.
struct StreamBlock {
  std::uint8_t* const Bytes;
  explicit StreamBlock(std::uint32_t size) : Bytes(static_cast<std::uint8_t*>(AllocateBlock(size))) {}
  StreamBlock(const StreamBlock&) = delete;
  StreamBlock& operator=(const StreamBlock&) = delete;
  ~StreamBlock() { FreeBlock(Bytes); }
};

// The decoding loop's state: the range coder, the window position, the state of the recent
// symbols and the last distances. The loop works on it through one pointer.
struct Decoder {
  std::uint32_t Range;
  std::uint32_t Code;
  const std::uint8_t* In;
  const std::uint8_t* End;
  std::uint16_t* Model;
  std::uint8_t* Window;
  std::uint32_t WindowSize;  // a multiple of 16
  std::uint8_t* Input;       // InputSize bytes
  bool InputEnded;           // the entry's input gave no more: zero bytes are handed out
  std::uint16_t Flags;       // CurrentEntry's
  unsigned LiteralShift;     // 8 - lc
  unsigned LpMask;
  unsigned PbMask;
  std::uint32_t Filled;      // the window once the ring has turned, 0 before
  std::uint32_t Pos;
  std::uint32_t Limit;
  unsigned State;
  unsigned Previous;
  std::uint32_t Rep0, Rep1, Rep2, Rep3;  // the last four distances (less one)

  std::uint32_t NextByte() {
    if (In == End) RefillInput();
    return *In++;
  }

  // Refills the input buffer from the entry's input. At the end of the input InputEnded is set
  // and a zero byte is handed out, again for as long as the decoder asks.
  [[gnu::noinline]] void RefillInput() {
    std::int32_t got = ReadEntryInput(Input, static_cast<std::int32_t>(InputSize));
    CompressedLeft -= got;
    if (got <= 0) {
      InputEnded = true;
      Input[0] = 0;
      got = 1;
    }
    In = Input;
    End = Input + got;
  }

  // Writes Window[0, to), all of the ring's pass so far, in pieces of at most OutputPieceSize,
  // each into RunningCrc; false, and nothing written, once the input has ended.
  [[gnu::noinline]] bool Flush(std::uint32_t to) {
    if (InputEnded) return false;
    for (std::uint32_t from = 0; from < to; from += OutputPieceSize) {
      const std::uint32_t count = to - from < OutputPieceSize ? to - from : OutputPieceSize;
      WriteOutputPiece(Window + from, count);
    }
    return true;
  }

  // Writes the full ring, which then starts again at 0; false once the input has ended.
  [[gnu::noinline]] bool TurnRing() {
    if (!Flush(WindowSize)) return false;
    Filled = WindowSize;
    Pos = 0;
    return true;
  }

  // The bit of the probability at the index into the model.
  unsigned Bit(std::uint32_t index) {
    std::uint16_t* const p = Model + index;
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

  void Normalize() {
    if (Range < RangeTop) {
      Range <<= 8;
      Code = (Code << 8) | NextByte();
    }
  }

  // A tree of bits, high bit first, or low bit first when reverse; the value without the tree's
  // leading 1.
  unsigned Tree(std::uint32_t p, unsigned bits, bool reverse = false) {
    unsigned m = 1;
    unsigned value = 0;
    for (unsigned i = 0; i < bits; ++i) {
      const unsigned bit = Bit(p + m);
      m = (m << 1) | bit;
      value |= bit << i;
    }
    return reverse ? value : m - (1u << bits);
  }

  // A length of a match: 2..9, 10..17 through a 3-bit tree of the position state, 18..273
  // through one 8-bit tree.
  unsigned Length(std::uint32_t coder, unsigned posState) {
    unsigned length = MinMatchLength;
    std::uint32_t tree = coder + LowLengths + posState * 8;
    unsigned bits = 3;
    if (Bit(coder + Choice) != 0) {
      length += 8;
      tree += MidLengths - LowLengths;
      if (Bit(coder + Choice2) != 0) {
        length += 8;
        tree = coder + HighLengths;
        bits = 8;
      }
    }
    return length + Tree(tree, bits);
  }

  // The distance (less one) of a new match of the given length.
  std::uint32_t Distance(unsigned length) {
    const unsigned lengthState = length - MinMatchLength < 3 ? length - MinMatchLength : 3;
    const unsigned slot = Tree(SlotCoders + lengthState * 64, 6);
    if (slot < 4) return slot;
    unsigned bits = (slot >> 1) - 1;
    std::uint32_t distance = (2 | (slot & 1)) << bits;
    if (slot < EndSlotModel) return distance + Tree(SlotExtras + distance - slot, bits, true);
    // Direct bits, then four through the align coder.
    std::uint32_t direct = 0;
    bits -= AlignBits;
    do {
      Range >>= 1;
      Code -= Range;
      const std::uint32_t below = 0 - (Code >> 31);  // all ones where Code was below Range
      Code += Range & below;
      direct = (direct << 1) + below + 1;
      Normalize();
    } while (--bits != 0);
    return distance + (direct << AlignBits) + Tree(AlignCoder, AlignBits, true);
  }

  // The position in the window of the byte at the distance (less one) back from Pos.
  std::uint32_t Back(std::uint32_t distance) const {
    const std::uint32_t at = Pos - distance - 1;
    return at < WindowSize ? at : at + WindowSize;  // below 0: the window is below 2^31
  }

  DecodeOutcome Run();
};

// Decodes the stream behind the zip header.
DecodeOutcome Decoder::Run() {
  // Code from the first five bytes, shifted in while Range is still 0; the first one, before the
  // last shift, must be 0.
  for (int i = 0; i < 5; ++i) {
    if (Code >= RangeTop) return DecodeOutcome::Damaged;
    Normalize();
  }
  Range = 0xFFFFFFFF;

  for (;;) {
    if (Pos >= Limit) {
      // The careful stop: the end of the ring, or the entry's size (reached, or passed by a match
      // whose output then ends the program when it is written).
      if (Pos == WindowSize && !TurnRing()) return DecodeOutcome::Damaged;
      const std::uint64_t left = UncompressedLeft - Pos;  // past the size: huge
      if (left == 0 && !(Flags & EntryLzmaEndMarker) && Code == 0) break;
      Limit = left < WindowSize - Pos ? Pos + static_cast<std::uint32_t>(left) : WindowSize;
    }

    const unsigned posState = Pos & PbMask;
    if (Bit(IsMatch + State * MaxPosStates + posState) == 0) {
      const std::uint32_t coder =
          LiteralCoders + LiteralCoderSize * ((((Pos & LpMask) << 8) | Previous) >> LiteralShift);
      // After a match the byte at the last distance picks the probabilities (offset 0x100 or
      // 0x200 by its bit, at 0x100 of match) for as long as its bits and the literal's agree.
      unsigned match = 0;
      unsigned offset = 0;
      if (State >= FirstLiteralState) {
        match = Window[Back(Rep0)];
        offset = 0x100;
      }
      unsigned symbol = 1;
      do {
        match <<= 1;
        const unsigned bit = Bit(coder + offset + (match & offset) + symbol);
        symbol = (symbol << 1) | bit;
        offset &= bit != 0 ? match : ~match;
      } while (symbol < 0x100);
      Previous = symbol & 0xFF;
      Window[Pos++] = static_cast<std::uint8_t>(Previous);
      State = LiteralNextState[State];
      continue;
    }

    // A match: a new distance, or one of the last four, and its length.
    unsigned length;
    if (Bit(IsRep + State) == 0) {
      length = Length(LengthCoder, posState);
      const std::uint32_t distance = Distance(length);
      if (distance == EndMarkerDistance) break;
      Rep3 = Rep2;
      Rep2 = Rep1;
      Rep1 = Rep0;
      Rep0 = distance;
      State = State < FirstLiteralState ? 7 : 10;
    } else {
      length = 1;  // one byte at the last distance, unless a length follows
      unsigned next = 9;
      if (Bit(IsRepG0 + State) != 0) {
        std::uint32_t distance = Rep1;
        if (Bit(IsRepG1 + State) != 0) {
          distance = Rep2;
          if (Bit(IsRepG2 + State) != 0) {
            distance = Rep3;
            Rep3 = Rep2;
          }
          Rep2 = Rep1;
        }
        Rep1 = Rep0;
        Rep0 = distance;
        length = 0;
      }
      if (length == 0 || Bit(IsRep0Long + State * MaxPosStates + posState) != 0) {
        length = Length(RepLengthCoder, posState);
        next = 8;
      }
      State = State < FirstLiteralState ? next : 11;
    }
    if (Rep0 >= Pos && Rep0 >= Filled) return DecodeOutcome::Damaged;

    std::uint32_t from = Back(Rep0);
    do {
      if (Pos == WindowSize) {
        if (!TurnRing()) return DecodeOutcome::Damaged;
        Limit = 0;  // the limit counts from where the ring stood
      }
      Window[Pos++] = Window[from];
      if (++from == WindowSize) from = 0;
    } while (--length != 0);
    Previous = Window[Pos - 1];
  }
  // The end: what is left of the window is written, and the stream must have ended where its
  // input and the entry's size end, with Code at 0.
  if (!Flush(Pos) || Code != 0 || In != End || UncompressedLeft != 0) return DecodeOutcome::Damaged;
  RefillInput();  // nothing more: data after the end are damage
  return InputEnded ? DecodeOutcome::Done : DecodeOutcome::Damaged;
}

}  // namespace

DecodeOutcome DecodeLzmaEntry() {
  std::uint8_t header[ZipHeaderSize];
  const std::int32_t got = ReadEntryInput(header, ZipHeaderSize);
  CompressedLeft -= got;
  if (got != static_cast<std::int32_t>(ZipHeaderSize) || LittleU16(header + 2) != 5 ||
      header[4] >= LargestProperties)
    return DecodeOutcome::Damaged;
  Decoder d{};  // In and End alike: the first byte refills the input
  unsigned properties = header[4];
  const unsigned lc = properties % 9;
  d.LiteralShift = 8 - lc;
  properties /= 9;
  const unsigned lp = properties % 5;
  d.LpMask = (1u << lp) - 1;
  d.PbMask = (1u << (properties / 5)) - 1;
  d.Flags = CurrentEntry.Flags;

  const std::uint32_t dictionary = LittleU32(header + 5);
  std::uint32_t window = UncompressedLeft < dictionary ? static_cast<std::uint32_t>(UncompressedLeft) : dictionary;
  if (window < SmallestDictionary) window = SmallestDictionary;
  if (window > LargestWindow) return DecodeOutcome::OutOfMemory;
  window = (window | 15) + 1;  // a multiple of 16 above it
  const std::uint32_t probabilities = LiteralCoders + (LiteralCoderSize << (lc + lp));
  const std::uint32_t size = probabilities * 2 + InputSize + window;
  const StreamBlock block(size);
  if (block.Bytes == nullptr) return DecodeOutcome::OutOfMemory;
  d.Model = reinterpret_cast<std::uint16_t*>(block.Bytes);
  for (std::uint32_t i = 0; i < probabilities; ++i) d.Model[i] = ProbabilityStart;
  d.Input = block.Bytes + probabilities * 2;
  d.Window = d.Input + InputSize;
  d.WindowSize = window;
  return d.Run();
}

