/*
 * Keeps running totals of the heap in use and writes them out as text. CountAllocated asks the
 * heap for a block's size, sorts the block by that size, adds it to the totals and then updates
 * the peaks. Entry arrays and fixed buffers are also remembered by address, so that CountFreed can
 * take them off the right total; it must run while the block is still allocated, as it asks for
 * the size again.
 */
#include "heap_count.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "archive/archive_entry.h"
#include "archive/entry_list.h"
#include "extract/file_worker_win.h"

namespace {

constexpr std::size_t FixedBufferSize = 32768;  // and twice that, the decoder's window
constexpr int MaxMarked = 64;

enum class Kind { Other, Entries, Buffer };

// The blocks in use that are entry arrays or fixed buffers; few at any time.
struct Marked {
  // Null marks a free slot, so the zeroed static array starts out empty.
  void* Block;
  Kind What;
  std::size_t Size;
};
Marked MarkedBlocks[MaxMarked];

std::uint64_t InUse = 0, EntryBytes = 0, BufferBytes = 0;
// PeakEntries and PeakBuffers are the shares at the moment of Peak, not maxima of their own;
// PeakRest is its own maximum and may come from another moment.
std::uint64_t Peak = 0, PeakEntries = 0, PeakBuffers = 0, PeakRest = 0;
std::uint64_t Blocks = 0;
std::int32_t MostEntries = 0;

// A block the entry list takes to grow into: it is taken when the records fill their array.
Kind KindOf(std::size_t size) {
  if (size == FixedBufferSize || size == 2 * FixedBufferSize) return Kind::Buffer;
  const std::int32_t room = GrownEntryRoom(EntryCount);
  if (room != 0 && size == static_cast<std::size_t>(room) * sizeof(ArchiveEntry)) return Kind::Entries;
  return Kind::Other;
}

void Mark(void* block, Kind what, std::size_t size) {
  for (Marked& m : MarkedBlocks)
    if (m.Block == nullptr) {
      m = {block, what, size};
      return;
    }
}

// Not to be called with Kind::Other, which would be counted as buffer bytes; callers test for it
// or pass a marked block's kind.
std::uint64_t& BytesOf(Kind what) { return what == Kind::Entries ? EntryBytes : BufferBytes; }

void NotePeak() {
  if (InUse > Peak) {
    Peak = InUse;
    PeakEntries = EntryBytes;
    PeakBuffers = BufferBytes;
  }
  // With 150,000 bytes in use, 20,000 of them entries and 98,304 buffers, the rest is 31,696.
  const std::uint64_t rest = InUse - EntryBytes - BufferBytes;
  if (rest > PeakRest) PeakRest = rest;
}

// Digits come out lowest first and are copied back reversed: 507 is stored as 7, 0, 5. The do loop
// gives zero its one digit, and no terminator is written.
char* Decimal(char* at, std::uint64_t value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *at++ = digits[--n];
  return at;
}

char* Line(char* at, const char* key, std::uint64_t value) {
  while (*key != 0) *at++ = *key++;
  *at++ = ' ';
  at = Decimal(at, value);
  *at++ = '\n';
  return at;
}

}  // namespace

void CountAllocated(void* block) {
  if (block == nullptr) return;
  const std::size_t size = HeapSize(GetProcessHeap(), 0, block);
  ++Blocks;
  if (EntryCount > MostEntries) MostEntries = EntryCount;
  InUse += size;
  const Kind what = KindOf(size);
  if (what != Kind::Other) {
    Mark(block, what, size);
    BytesOf(what) += size;
  }
  NotePeak();
}

void CountFreed(void* block) {
  InUse -= HeapSize(GetProcessHeap(), 0, block);
  for (Marked& m : MarkedBlocks)
    if (m.Block == block) {
      BytesOf(m.What) -= m.Size;
      m.Block = nullptr;
    }
}

void WriteHeapCount() {
  char path[MAX_PATH + 8];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path that did not fit is reported with the full buffer size as its length, so it is refused
  // here.
  if (length == 0 || length >= MAX_PATH) return;
  const char* suffix = ".heap";
  // Six bytes: the five of the suffix and its terminating zero, for which path has 8 bytes to
  // spare.
  for (DWORD i = 0; i <= 5; ++i) path[length + i] = suffix[i];
  char text[512];
  char* at = text;
  // The file-system worker's state is fixed memory beside the heap, there for the whole run: it
  // counts with the rest.
  const std::uint64_t worker = WorkerStateSize();
  at = Line(at, "peak", Peak + worker);
  at = Line(at, "peak-entries", PeakEntries);
  at = Line(at, "peak-buffers", PeakBuffers);
  at = Line(at, "peak-rest", PeakRest + worker);
  at = Line(at, "worker", worker);
  at = Line(at, "entries", static_cast<std::uint64_t>(MostEntries));
  at = Line(at, "entry-record", sizeof(ArchiveEntry));
  at = Line(at, "blocks", Blocks);
  at = Line(at, "in-use", InUse);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  WriteFile(file, text, static_cast<DWORD>(at - text), &put, nullptr);
  CloseHandle(file);
}
