// What the decoder's block routines share with its fast loop (inflate_fast.cpp, which a build may
// compile for speed): the local copy of the decoder state, the match copy and the window flush.
#pragma once

#include <cstdint>

#include "inflate/FWSFXInflate19.h"
#include "startup/little_endian.h"

// The decoder's window and input buffer (inflate.cpp), for the stream being decoded.
extern std::uint8_t* Window;
extern std::uint8_t* InBuffer;
// Whether a whole window of output lies behind the position: until then a distance may not
// reach before the stream's first byte. FlushWindow sets it.
extern bool HistoryFull;

// The window is a ring of two halves of WindowSize bytes: the output goes into one half while
// the other holds the older part of the last 32 KB. A half is written out when the position
// reaches its end, and the position returns to 0 at the end of the ring. The bytes ahead of the
// position are more than 32 KB back and already written out, so the fast loop's copies may
// overrun the end of a match there.
constexpr unsigned WindowRing = 2 * WindowSize;

// The end of the half that holds position pos.
inline unsigned HalfEnd(unsigned pos) { return (pos | (WindowSize - 1)) + 1; }

// Writes the count bytes at window position start through WriteOutput and feeds them into
// RunningCrc.
void FlushWindow(unsigned start, unsigned count);

// After output up to pos (above 0): at the end of a half, writes it out; returns the position in
// the ring.
inline unsigned Advance(unsigned pos) {
  if ((pos & (WindowSize - 1)) == 0) {
    FlushWindow(pos - WindowSize, WindowSize);
    pos &= WindowRing - 1;
  }
  return pos;
}

// The bit buffer of the block routines: as wide as a machine word, so that the fast loop can
// hold a whole length and distance with their extra bits after one load on 64-bit machines.
using BitWord = std::uintptr_t;
constexpr unsigned WordBits = sizeof(BitWord) * 8;

inline BitWord LowBits(BitWord value, unsigned n) { return value & ((BitWord(1) << n) - 1); }

// Local copy of the decoder state for one block routine.
struct BlockState {
  BitWord Bits;           // bits above Count are zero, except inside the fast loop
  unsigned Count;
  const std::uint8_t* In;   // next input byte in InBuffer
  const std::uint8_t* End;  // end of the bytes in InBuffer that CompressedLeft still allows
  unsigned Pos;             // window position
};

constexpr unsigned MaxMatch = 258;
constexpr unsigned MaxCodeBits = 15;

enum class CodesResult { EndOfBlock, Failed, Careful };

constexpr unsigned FastRootBits = 9;      // the widest literal/length root table of the fast loop
constexpr unsigned FastInputMargin = 16;  // bytes that one round of the fast loop may load
// The literals decoded after one load, each taking at most FastRootBits: 2 with a 32-bit word,
// 6 with a 64-bit one.
constexpr unsigned FastLiterals = (WordBits - 8) / FastRootBits;
constexpr unsigned CopyOverrun = 32;      // bytes a match copy of the fast loop may write past it
// Room before the end of the half that a round of the fast loop needs for its literals; a match
// that does not fit goes through CopyMatch, and the loop ends there.
constexpr unsigned FastWindowMargin = FastLiterals + CopyOverrun;

// The match copy: from window position d (taken modulo the ring), length bytes to pos, split at
// the end of the ring for the source and at the end of the half for the target. Bytes go in
// increasing order, so an overlapping copy repeats the bytes it has just written. Writes out a
// half that it fills and returns the new window position.
unsigned CopyMatch(unsigned pos, unsigned d, unsigned length);

// The fast loop. Entry assumptions: at least FastInputMargin bytes between s.In and s.End, at
// least FastWindowMargin bytes between the window position and the end of its half, bits above
// s.Count zero, a literal/length root table at most FastRootBits wide. A distance reaching
// before the stream's first byte fails like an invalid code. It decodes symbols while
// both margins hold. On return the whole bytes it holds beyond its needs are handed back to the
// input, so s is again in the careful reader's form; Careful means that a margin no longer holds
// and the careful loop goes on.
CodesResult DecodeFast(BlockState& s, const HuffEntry* lroot, unsigned lbits, const HuffEntry* droot,
                       unsigned dbits);
