#include "extract/file_worker_win.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "extract/extract_entry.h"
#include "strings/FWSFXStrings19.h"

int ExtractingItem = -1;

#ifdef FWSFX_WORKER_SEAM
bool (*CloseSeam)(FileHandle handle, const std::string& name) = nullptr;
void (*WaitSeam)() = nullptr;
#endif

namespace {
// The two sides: the worker waits for hand-overs, the GUI thread for the worker's progress.
enum Side { Worker, Gui };

// The shared counts (below): the progress of each side first, indexed by Side.
enum Count { FilesHanded = 2, FilesDone, PiecesHanded, PiecesDone };

// A file handed over. The GUI thread fills a slot before FilesHanded counts it, and reads the
// outcome only after FilesDone has counted it; the worker reads the rest and writes the outcome
// in between.
struct Slot {
  FileHandle Handle;
  FILETIME Times[3];  // creation, last access, last write; 0: left as the system set it
  FinishedFile File;
};

// A piece of an output file handed over, copied, so that the caller's buffer is free again at
// once. File is the number of files handed over before it: the file it belongs to gets that
// number when it is handed over itself.
struct Piece {
  FileHandle Handle;
  std::uint32_t Count;
  unsigned File;
  std::uint8_t Bytes[OutputPieceSize];
};

// What the two threads share. Counts since the process began, file n in Slots[n %
// FilesInFlightLimit] and piece n in Pieces[n % PiecesInFlightLimit]: files and pieces handed
// over (written by the GUI thread) and finished (by the worker). Counts[Worker] counts the
// hand-overs, files and pieces alike, each after its own count; Counts[Gui] what the worker has
// done of them. Each side waits for its own to move.
//
// Each side sleeps on its event after saying so in its flag, and looks at its count once more
// before it sleeps; the other side sets the event only when it finds the flag, since under Wine
// every SetEvent and every wait is a round trip to the server. The GUI thread wakes the worker
// once WakeBatch hand-overs wait for it, and whenever it is about to wait for the worker itself.
// A flag left set, or an event set for a sleeper that did not sleep, only costs one spurious
// wake: every sleeper looks at its count again.
struct Shared {
  std::atomic<unsigned> Counts[6];  // indexed by Count
  std::atomic<bool> Sleeps[2];
  HANDLE Events[2];  // auto-reset
  unsigned Taken;       // the GUI thread's own: files taken back
  unsigned FailedFile;  // the worker's own: 1 + the number of the first file a write failed for
  // The times of the file being written, kept for its hand-over. A time of 0 leaves that time as
  // it is, for SetFileTime as for a null pointer (both reach the file system as 0).
  FILETIME NextTimes[3];
  Slot Slots[FilesInFlightLimit];
  Piece Pieces[PiecesInFlightLimit];
};
Shared State;
constexpr unsigned WakeBatch = FilesInFlightLimit / 2;

// The state through a register: each use is then a short offset from it instead of an address
// of its own for the image's relocations (the worker has it as its thread's parameter).
Shared& Reach() {
  Shared* state = &State;
  asm("" : "+r"(state));
  return *state;
}

// Returns once the side's count is no longer seen: after spinning for a while first, since a side
// that sleeps costs the other a SetEvent and itself a wait, round trips to the server under Wine,
// and the GUI thread hands something over every few hundred microseconds while it extracts.
// SpinsBeforeSleep pause instructions take some 0.2 to 0.8 ms, by processor.
constexpr unsigned SpinsBeforeSleep = 20000;

void WaitWhile(Shared& state, Side side, unsigned seen) {
  for (unsigned spin = 0; spin < SpinsBeforeSleep && state.Counts[side].load() == seen; ++spin)
    YieldProcessor();
  while (state.Counts[side].load() == seen) {
    state.Sleeps[side].store(true);
    if (state.Counts[side].load() == seen) WaitForSingleObject(state.Events[side], INFINITE);
  }
}

void Wake(Shared& state, Side side) {
  if (state.Sleeps[side].exchange(false)) SetEvent(state.Events[side]);
}

// The worker does the pieces first: a piece handed over before a file's hand-over is then always
// written before that file is closed (it is counted before the file, so the worker sees it).
DWORD WINAPI WorkerMain(void* parameter) {
  Shared& state = *static_cast<Shared*>(parameter);
  unsigned files = 0;
  unsigned pieces = 0;
  for (unsigned done = 0;; ++done) {
    WaitWhile(state, Worker, done);
    if (state.Counts[PiecesHanded].load() != pieces) {
      const Piece& piece = state.Pieces[pieces % PiecesInFlightLimit];
      if (!WriteFileAll(piece.Handle, piece.Bytes, piece.Count) && state.FailedFile == 0)
        state.FailedFile = piece.File + 1;
      state.Counts[PiecesDone].store(++pieces);
    } else {
      Slot& slot = state.Slots[files % FilesInFlightLimit];
      SetFileTime(reinterpret_cast<HANDLE>(slot.Handle), &slot.Times[0], &slot.Times[1],
                  &slot.Times[2]);
      // From the first file a write failed for on, every file counts as not written.
      slot.File.WriteFailed = state.FailedFile != 0 && state.FailedFile <= files + 1;
#ifdef FWSFX_WORKER_SEAM
      if (CloseSeam != nullptr)
        slot.File.Closed = CloseSeam(slot.Handle, slot.File.Name);
      else
#endif
        slot.File.Closed = CloseFileHandle(slot.Handle);
      state.Counts[FilesDone].store(++files);
    }
    state.Counts[Gui].store(done + 1);
    Wake(state, Gui);
  }
}

// Counts one more file or piece handed over (of the kind's count), which is ready, and starts the
// worker with the first, before anything is counted: one that cannot be started is memory the
// system does not have, and the program ends as when the heap has none, with nothing to wait for.
void HandOver(Shared& state, Count kind) {
  if (state.Events[Gui] == nullptr) {
    for (HANDLE& event : state.Events) event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (state.Events[Gui] == nullptr || state.Events[Worker] == nullptr ||
        CreateThread(nullptr, 64 * 1024, WorkerMain, &state, STACK_SIZE_PARAM_IS_A_RESERVATION,
                     nullptr) == nullptr)
      FatalNoMemory();
  }
  state.Counts[kind].store(state.Counts[kind].load() + 1);
  const unsigned handed = state.Counts[Worker].load() + 1;
  state.Counts[Worker].store(handed);
  if (handed - state.Counts[Gui].load() >= WakeBatch) Wake(state, Worker);
}

// Waits until the worker has done more than when it had done seen.
void WaitForWorker(Shared& state, unsigned seen) {
  Wake(state, Worker);
#ifdef FWSFX_WORKER_SEAM
  if (WaitSeam != nullptr) WaitSeam();
#endif
  WaitWhile(state, Gui, seen);
}

// Returns once at most left pieces handed over are not yet written.
void WaitForPieces(Shared& state, unsigned left) {
  for (;;) {
    const unsigned seen = state.Counts[Gui].load();
    if (state.Counts[PiecesHanded].load() - state.Counts[PiecesDone].load() <= left) return;
    WaitForWorker(state, seen);
  }
}
}  // namespace

// FILETIME is the 64-bit value in two halves, low first, as it is in memory.
void SetFileTimes(FileHandle, std::uint64_t created, std::uint64_t accessed,
                  std::uint64_t modified) {
  const std::uint64_t times[3] = {created, accessed, modified};
  std::memcpy(State.NextTimes, times, sizeof State.NextTimes);
}

void SetDosFileTime(FileHandle handle, std::uint32_t dosDateTime) {
  SetFileTimes(handle, 0, 0, DosTimeAsFileTime(dosDateTime));
}

// A file that exists already is replaced only once every earlier one is written and applied:
// after a write that failed (a full disk), the program ends with that file's message 11 before
// an existing file is cut short.
FileHandle CreateOutputFile(const std::string& path, std::uint32_t attributes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                            attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    ApplyFinishedFiles();
    file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                       attributes, nullptr);
  }
  return file == INVALID_HANDLE_VALUE ? InvalidFile : reinterpret_cast<FileHandle>(file);
}

bool WriteOutputFile(FileHandle handle, const void* buffer, std::uint32_t count) {
  Shared& state = Reach();
  WaitForPieces(state, PiecesInFlightLimit - 1);
  const unsigned handed = state.Counts[PiecesHanded].load();
  Piece& piece = state.Pieces[handed % PiecesInFlightLimit];
  piece.Handle = handle;
  piece.Count = count;
  piece.File = state.Counts[FilesHanded].load();
  std::memcpy(piece.Bytes, buffer, count);
  HandOver(state, PiecesHanded);
  return true;
}

bool FinishOutputFile(FileHandle handle, const std::string& name, bool written) {
  // Room first: that may show the boxes of earlier outcomes, with the handle still the caller's.
  ApplyFinishedFiles(FilesInFlightLimit - 1);
  Shared& state = Reach();
  const unsigned handed = state.Counts[FilesHanded].load();
  Slot& slot = state.Slots[handed % FilesInFlightLimit];
  slot.Handle = handle;
  std::memcpy(slot.Times, state.NextTimes, sizeof slot.Times);
  slot.File.Name = name;
  slot.File.Item = written ? ExtractingItem : -1;
  HandOver(state, FilesHanded);
  return true;
}

std::size_t WorkerStateSize() { return sizeof(Shared); }

unsigned FilesInFlight() { return State.Counts[FilesHanded].load() - State.Taken; }

bool PathInFlight(const std::string& path) {
  Shared& state = Reach();
  for (unsigned n = state.Taken; n != state.Counts[FilesHanded].load(); ++n)
    if (lstrcmpiA(state.Slots[n % FilesInFlightLimit].File.Name.c_str(), path.c_str()) == 0)
      return true;
  return false;
}

void WaitForOutputPieces() { WaitForPieces(Reach(), 0); }

const FinishedFile* TakeFinishedFile(bool wait) {
  Shared& state = Reach();
  if (state.Taken == state.Counts[FilesHanded].load()) return nullptr;
  for (;;) {
    const unsigned seen = state.Counts[Gui].load();
    if (state.Counts[FilesDone].load() != state.Taken) break;
    if (!wait) return nullptr;
    WaitForWorker(state, seen);
  }
  return &state.Slots[state.Taken++ % FilesInFlightLimit].File;
}
