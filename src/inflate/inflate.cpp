// The deflate decoder.
//
// Format notes (RFC 1951): a stream is a sequence of blocks, each opened by a last-block bit and
// a two-bit type (0 stored, 1 fixed codes, 2 dynamic codes, 3 invalid). Bits are read from the
// low end of each byte. Codes are Huffman codes stored bit-reversed; extra bits follow them in
// plain order. A stored block starts at the next byte boundary with LEN and its complement NLEN.
//
// Outcomes: Done when the last block decoded, nothing was taken from beyond the input and the
// output reached the entry's size; Damaged when a block failed (invalid code, block type 3, a
// bad table or repeat in a dynamic header, a length in a block without distance codes, a stored
// block whose NLEN is not the complement of LEN, a distance reaching before the stream's first
// byte), when the stream needed bits beyond its input, or when its output fell short of the
// size; OutOfMemory when the buffers or a block's tables could not be allocated. Output beyond
// the size ends the program inside WriteOutput. Bytes behind the last block are not judged.
// Past the end of the input the byte reader gives one bits, so that the lookup of a stream's
// last code may look beyond it; the bits it gives are counted (PaddingBits), and a stream that
// consumes any of them fails at its next symbol or stored byte.
//
// The block routines work on a local copy of the bit buffer, bit count, input position and
// window position and store it back when the block ends normally. The window is a ring of two
// 32 KB halves (block_state.h), each written out when it is full. While at least sixteen input
// bytes remain in the buffer and the current half has room for a few more bytes, a fast loop
// loads the input a word at a time and decodes with few checks; the careful byte-wise reader
// handles the ends of the buffer, the end of the input and the ends of the halves. Whole bytes
// the fast loop holds beyond its needs are handed back to the input when it stops, so
// CompressedLeft always counts exactly the bytes the decoder has taken.

#include "inflate/FWSFXInflate19.h"

#include <cstring>

#include "inflate/block_state.h"
#include "extract/crc32.h"
#include "extract/entry_input.h"
#include "startup/file_access.h"

std::uint32_t BitBuffer;
std::uint16_t BitCount;
std::uint8_t* Window;
std::uint16_t WindowPos;
std::uint8_t* InBuffer;
std::uint16_t InPos;
std::uint32_t InSize;
bool SourceIsMemory;
// The one bits given past the end of the input, and whether a whole window of output lies
// behind the position (every distance then reaches into the stream's own output).
unsigned PaddingBits;
bool HistoryFull;

namespace {

// Base lengths and extra bits of literal/length symbols 257..287; 286 and 287 are invalid.
const std::uint16_t LengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                      35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
const std::uint8_t LengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,  2, 2,
                                      3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
// Base distances and extra bits of distance symbols 0..29; 30 and 31 are invalid.
const std::uint16_t DistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,  33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769, 1025, 1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 0,   0};
const std::uint8_t DistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 99, 99};
const std::uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr int FixedLiteralWidth = 7;
constexpr int FixedDistanceWidth = 5;
constexpr int DynamicLiteralWidth = 9;
constexpr int DynamicDistanceWidth = 6;
constexpr int CodeLengthWidth = 7;
static_assert(DynamicLiteralWidth <= static_cast<int>(FastRootBits) &&
              FixedLiteralWidth <= static_cast<int>(FastRootBits));

HuffEntry* FixedLiteralRoot;
HuffEntry* FixedLiteralChain;
HuffEntry* FixedDistanceRoot;
HuffEntry* FixedDistanceChain;
int FixedLiteralBits;
int FixedDistanceBits;

void SetInputEnd(BlockState& s) {
  std::int64_t available = static_cast<std::int64_t>(InSize) - InPos;
  if (CompressedLeft < available) available = CompressedLeft > 0 ? CompressedLeft : 0;
  s.End = s.In + available;
}

BlockState LoadState() {
  BlockState s;
  s.Bits = BitBuffer;
  s.Count = BitCount;
  s.In = InBuffer + InPos;
  SetInputEnd(s);
  s.Pos = WindowPos;
  return s;
}

// Accounts the bytes taken since the last sync in CompressedLeft and InPos.
void SyncInput(BlockState& s) {
  const std::uint8_t* synced = InBuffer + InPos;
  CompressedLeft -= s.In - synced;
  InPos = static_cast<std::uint16_t>(s.In - InBuffer);
}

void StoreState(BlockState& s) {
  SyncInput(s);
  BitBuffer = static_cast<std::uint32_t>(s.Bits);
  BitCount = static_cast<std::uint16_t>(s.Count);
  WindowPos = static_cast<std::uint16_t>(s.Pos);
}

// The byte reader when InBuffer is used up: refills it from the entry's input and returns the
// next byte, or -1 at the end of the input.
[[gnu::noinline]] int NextByteRefill(BlockState& s) {
  SyncInput(s);
  if (CompressedLeft <= 0) {
    PaddingBits += 8;
    return -1;
  }
  if (!SourceIsMemory) {
    InSize = static_cast<std::uint32_t>(ReadEntryInput(InBuffer, static_cast<std::int32_t>(InBufferSize)));
    InPos = 0;
    s.In = InBuffer;
    SetInputEnd(s);
  }
  if (s.In == s.End) {
    CompressedLeft = 0;
    PaddingBits += 8;
    return -1;
  }
  ++s.In;
  return s.In[-1];
}

inline void NeedBits(BlockState& s, unsigned n) {
  while (s.Count < n) {
    const int c = s.In < s.End ? *s.In++ : NextByteRefill(s);
    s.Bits |= (c < 0 ? ~BitWord(0) : BitWord(c)) << s.Count;
    s.Count += 8;
  }
}

inline void DumpBits(BlockState& s, unsigned n) {
  s.Bits >>= n;
  s.Count -= n;
}

// True once the stream has consumed bits from beyond the end of its input.
inline bool RanOut(const BlockState& s) { return s.Count < PaddingBits; }

// The entry of the next code of the table with the given root width, its bits consumed (links
// into sub-tables followed); null for an invalid code.
const HuffEntry* DecodeSymbol(BlockState& s, const HuffEntry* root, unsigned width) {
  NeedBits(s, width);
  const HuffEntry* e = root + LowBits(s.Bits, width);
  while (e->Extra > HuffLiteral) {
    if (e->Extra == HuffInvalid) return nullptr;
    DumpBits(s, e->Bits);
    const unsigned n = e->Extra - 16u;
    NeedBits(s, n);
    e = e->Next + LowBits(s.Bits, n);
  }
  DumpBits(s, e->Bits);
  return e;
}

}  // namespace

static_assert(WindowSize <= OutputPieceSize, "a half of the window is written at once");

void FlushWindow(unsigned start, unsigned count) {
  HistoryFull = true;
  WriteOutputPiece(Window + start, count);
}

unsigned CopyMatch(unsigned pos, unsigned d, unsigned length) {
  std::uint8_t* const w = Window;
  while (length != 0) {
    d &= WindowRing - 1;
    unsigned piece = HalfEnd(pos) - pos;
    if (piece > WindowRing - d) piece = WindowRing - d;
    if (piece > length) piece = length;
    length -= piece;
    for (unsigned i = 0; i < piece; ++i) w[pos + i] = w[d + i];
    d += piece;
    pos = Advance(pos + piece);
  }
  return pos;
}

namespace {

// Decodes the literals, lengths and distances of one block up to its end-of-block code.
bool InflateCodes(const HuffEntry* lroot, int lbits, const HuffEntry* droot, int dbits) {
  if (lroot == nullptr) return false;
  BlockState s = LoadState();
  for (;;) {
    if (s.End - s.In >= static_cast<std::ptrdiff_t>(FastInputMargin) && HalfEnd(s.Pos) - s.Pos >= FastWindowMargin) {
      const CodesResult r = DecodeFast(s, lroot, static_cast<unsigned>(lbits), droot, static_cast<unsigned>(dbits));
      if (r == CodesResult::Failed) return false;
      if (r == CodesResult::EndOfBlock) break;
    }
    // One symbol through the careful reader.
    const HuffEntry* e = DecodeSymbol(s, lroot, static_cast<unsigned>(lbits));
    if (e == nullptr || RanOut(s)) return false;
    if (e->Extra == HuffLiteral) {
      Window[s.Pos] = static_cast<std::uint8_t>(e->Value);
      s.Pos = Advance(s.Pos + 1);
      continue;
    }
    if (e->Extra == HuffEndOfBlock) break;
    NeedBits(s, e->Extra);
    const unsigned length = e->Value + static_cast<unsigned>(LowBits(s.Bits, e->Extra));
    DumpBits(s, e->Extra);
    if (droot == nullptr) return false;
    e = DecodeSymbol(s, droot, static_cast<unsigned>(dbits));
    if (e == nullptr) return false;
    NeedBits(s, e->Extra);
    const unsigned distance = e->Value + static_cast<unsigned>(LowBits(s.Bits, e->Extra));
    DumpBits(s, e->Extra);
    if (RanOut(s) || (!HistoryFull && distance > s.Pos)) return false;
    s.Pos = CopyMatch(s.Pos, (s.Pos - distance) & (WindowRing - 1), length);
  }
  StoreState(s);
  return true;
}

// The outcome of a block routine that cannot run out of memory.
inline DecodeOutcome Judged(bool decoded) { return decoded ? DecodeOutcome::Done : DecodeOutcome::Damaged; }

bool InflateStored() {
  BlockState s = LoadState();
  DumpBits(s, s.Count & 7);
  NeedBits(s, 16);
  unsigned length = static_cast<unsigned>(s.Bits & 0xFFFF);
  DumpBits(s, 16);
  NeedBits(s, 16);
  const unsigned complement = static_cast<unsigned>(s.Bits & 0xFFFF);
  DumpBits(s, 16);
  if (complement != (~length & 0xFFFF) || RanOut(s)) return false;
  while (length != 0) {
    unsigned piece = 0;
    if (s.Count == 0) {
      // Straight from the input buffer, as far as it, the block and the window allow.
      std::ptrdiff_t available = s.End - s.In;
      piece = HalfEnd(s.Pos) - s.Pos;
      if (piece > length) piece = length;
      if (static_cast<std::ptrdiff_t>(piece) > available) piece = static_cast<unsigned>(available);
      std::memcpy(Window + s.Pos, s.In, piece);
      s.In += piece;
      s.Pos += piece;
      length -= piece;
    }
    if (piece == 0) {  // a byte already in the bit buffer, or the next one through the reader
      NeedBits(s, 8);
      Window[s.Pos++] = static_cast<std::uint8_t>(s.Bits);
      DumpBits(s, 8);
      if (RanOut(s)) return false;
      --length;
    }
    s.Pos = Advance(s.Pos);
  }
  StoreState(s);
  return true;
}

// Owns the tables of one code for as long as a block uses them, however the block ends: also
// when the output bound ends the program from inside the block.
struct OwnedChain {
  HuffEntry* Head = nullptr;
  OwnedChain() = default;
  OwnedChain(const OwnedChain&) = delete;
  OwnedChain& operator=(const OwnedChain&) = delete;
  ~OwnedChain() { FreeHuffmanTable(Head); }
};

DecodeOutcome InflateDynamic() {
  BlockState s = LoadState();
  NeedBits(s, 5);
  const unsigned nl = 257 + static_cast<unsigned>(s.Bits & 0x1F);
  DumpBits(s, 5);
  NeedBits(s, 5);
  const unsigned nd = 1 + static_cast<unsigned>(s.Bits & 0x1F);
  DumpBits(s, 5);
  NeedBits(s, 4);
  const unsigned nb = 4 + static_cast<unsigned>(s.Bits & 0xF);
  DumpBits(s, 4);

  std::uint8_t lengths[288 + 32] = {};
  for (unsigned j = 0; j < nb; ++j) {
    NeedBits(s, 3);
    lengths[CodeLengthOrder[j]] = static_cast<std::uint8_t>(s.Bits & 7);
    DumpBits(s, 3);
  }

  OwnedChain lengthCode;
  HuffEntry* root;
  int bl = CodeLengthWidth;
  int status = BuildHuffmanTable(lengths, 19, 19, nullptr, nullptr, &root, &lengthCode.Head, &bl);
  if (status == TableOutOfMemory) return DecodeOutcome::OutOfMemory;
  if (status != 0 || root == nullptr) return DecodeOutcome::Damaged;

  const unsigned total = nl + nd;
  unsigned count = 0;
  unsigned previous = 0;
  while (count < total) {
    const HuffEntry* e = DecodeSymbol(s, root, static_cast<unsigned>(bl));
    if (e == nullptr) return DecodeOutcome::Damaged;
    const unsigned symbol = e->Value;
    unsigned repeat;
    unsigned value;
    if (symbol < 16) {
      lengths[count++] = static_cast<std::uint8_t>(symbol);
      previous = symbol;
      continue;
    }
    if (symbol == 16) {
      NeedBits(s, 2);
      repeat = 3 + static_cast<unsigned>(s.Bits & 3);
      DumpBits(s, 2);
      value = previous;
    } else if (symbol == 17) {
      NeedBits(s, 3);
      repeat = 3 + static_cast<unsigned>(s.Bits & 7);
      DumpBits(s, 3);
      value = previous = 0;
    } else {
      NeedBits(s, 7);
      repeat = 11 + static_cast<unsigned>(s.Bits & 0x7F);
      DumpBits(s, 7);
      value = previous = 0;
    }
    if (count + repeat > total) return DecodeOutcome::Damaged;
    while (repeat-- != 0) lengths[count++] = static_cast<std::uint8_t>(value);
  }
  StoreState(s);

  OwnedChain literalCode;
  HuffEntry* lroot;
  int lbits = DynamicLiteralWidth;
  status = BuildHuffmanTable(lengths, nl, 257, LengthBase, LengthExtra, &lroot, &literalCode.Head, &lbits);
  if (status == TableOutOfMemory) return DecodeOutcome::OutOfMemory;
  if (status != 0) return DecodeOutcome::Damaged;
  OwnedChain distanceCode;
  HuffEntry* droot;
  int dbits = DynamicDistanceWidth;
  status = BuildHuffmanTable(lengths + nl, nd, 0, DistanceBase, DistanceExtra, &droot, &distanceCode.Head, &dbits);
  if (status == TableOutOfMemory) return DecodeOutcome::OutOfMemory;
  if (status > 1) return DecodeOutcome::Damaged;
  return Judged(InflateCodes(lroot, lbits, droot, dbits));
}

// Decodes one block: Done when it decoded. *last tells whether it was the last block.
DecodeOutcome InflateBlock(bool* last) {
  BlockState s = LoadState();
  NeedBits(s, 1);
  *last = (s.Bits & 1) != 0;
  DumpBits(s, 1);
  NeedBits(s, 2);
  const unsigned type = static_cast<unsigned>(s.Bits & 3);
  DumpBits(s, 2);
  StoreState(s);
  switch (type) {
    case 0: return Judged(InflateStored());
    case 1: return Judged(InflateCodes(FixedLiteralRoot, FixedLiteralBits, FixedDistanceRoot, FixedDistanceBits));
    case 2: return InflateDynamic();
    default: return DecodeOutcome::Damaged;
  }
}

}  // namespace

void BuildFixedTables() {
  std::uint8_t lengths[288];
  unsigned i = 0;
  for (; i < 144; ++i) lengths[i] = 8;
  for (; i < 256; ++i) lengths[i] = 9;
  for (; i < 280; ++i) lengths[i] = 7;
  for (; i < 288; ++i) lengths[i] = 8;
  FixedLiteralBits = FixedLiteralWidth;
  BuildHuffmanTable(lengths, 288, 257, LengthBase, LengthExtra, &FixedLiteralRoot, &FixedLiteralChain,
                    &FixedLiteralBits);
  for (i = 0; i < 30; ++i) lengths[i] = 5;
  FixedDistanceBits = FixedDistanceWidth;
  BuildHuffmanTable(lengths, 30, 0, DistanceBase, DistanceExtra, &FixedDistanceRoot, &FixedDistanceChain,
                    &FixedDistanceBits);
}

void FreeFixedTables() {
  FreeHuffmanTable(FixedLiteralChain);
  FreeHuffmanTable(FixedDistanceChain);
  FixedLiteralChain = FixedLiteralRoot = nullptr;
  FixedDistanceChain = FixedDistanceRoot = nullptr;
}

namespace {
// Releases the window and the input buffer of the current stream however Inflate ends.
struct StreamBuffers {
  StreamBuffers() = default;
  StreamBuffers(const StreamBuffers&) = delete;
  StreamBuffers& operator=(const StreamBuffers&) = delete;
  ~StreamBuffers() {
    if (!SourceIsMemory) FreeBlock(InBuffer);
    FreeBlock(Window);
    InBuffer = nullptr;
    Window = nullptr;
  }
};

}  // namespace

DecodeOutcome Inflate(const std::uint8_t* source, std::int32_t sourceSize) {
  InPos = 0;
  InSize = 0;
  WindowPos = 0;
  BitCount = 0;
  BitBuffer = 0;
  PaddingBits = 0;
  HistoryFull = false;
  SourceIsMemory = source != nullptr && sourceSize > 0;
  const StreamBuffers buffers;
  Window = static_cast<std::uint8_t*>(AllocateBlock(WindowRing));
  if (SourceIsMemory) {
    InBuffer = const_cast<std::uint8_t*>(source);
    InSize = static_cast<std::uint32_t>(sourceSize);
  } else {
    InBuffer = static_cast<std::uint8_t*>(AllocateBlock(InBufferSize));
  }
  if (Window == nullptr || InBuffer == nullptr) return DecodeOutcome::OutOfMemory;
  // After a failed block the window is not flushed: nothing of a damaged block reaches the
  // output.
  bool last = false;
  DecodeOutcome outcome = DecodeOutcome::Done;
  while (outcome == DecodeOutcome::Done && !last) outcome = InflateBlock(&last);
  if (outcome != DecodeOutcome::Done) return outcome;
  const unsigned start = WindowPos & ~(WindowSize - 1);
  if (WindowPos > start) FlushWindow(start, WindowPos - start);
  return BitCount < PaddingBits || UncompressedLeft != 0 ? DecodeOutcome::Damaged : DecodeOutcome::Done;
}
