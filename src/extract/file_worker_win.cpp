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
// A file handed over. The GUI thread fills a slot before Counts[Worker] counts it, and reads
// Closed only after Counts[Gui] has counted it; the worker reads the rest and writes Closed in
// between.
struct Slot {
  FileHandle Handle;
  FILETIME Times[3];  // creation, last access, last write; 0: left as the system set it
  FinishedFile File;
};
Slot Slots[FilesInFlightLimit];

// The times of the file being written, kept for its hand-over. A time of 0 leaves that time as it
// is, for SetFileTime as for a null pointer (both reach the file system as 0).
FILETIME NextTimes[3];

// The two sides: the worker waits for files handed over, the GUI thread for files finished.
enum Side { Worker, Gui };

// Counts since the process began, file n in slot n % FilesInFlightLimit: Counts[Worker] the files
// handed over (written by the GUI thread), Counts[Gui] those finished (written by the worker);
// each side waits for its own count to move. Taken is the GUI thread's own.
std::atomic<unsigned> Counts[2];
unsigned Taken;

// Each side sleeps on its event after saying so in its flag, and looks at its count once more
// before it sleeps; the other side sets the event only when it finds the flag, since under Wine
// every SetEvent and every wait is a round trip to the server. The GUI thread wakes the worker
// once WakeBatch files wait for it, and whenever it is about to wait for the worker itself. A
// flag left set, or an event set for a sleeper that did not sleep, only costs one spurious wake:
// every sleeper looks at its count again.
constexpr unsigned WakeBatch = FilesInFlightLimit / 2;
HANDLE Events[2];  // auto-reset
std::atomic<bool> Sleeps[2];

// Returns once the side's count is no longer seen.
void WaitWhile(Side side, unsigned seen) {
  while (Counts[side].load() == seen) {
    Sleeps[side].store(true);
    if (Counts[side].load() == seen) WaitForSingleObject(Events[side], INFINITE);
  }
}

void Wake(Side side) {
  if (Sleeps[side].exchange(false)) SetEvent(Events[side]);
}

DWORD WINAPI WorkerMain(void*) {
  for (unsigned next = 0;; ++next) {
    WaitWhile(Worker, next);
    Slot& slot = Slots[next % FilesInFlightLimit];
    SetFileTime(reinterpret_cast<HANDLE>(slot.Handle), &slot.Times[0], &slot.Times[1],
                &slot.Times[2]);
#ifdef FWSFX_WORKER_SEAM
    if (CloseSeam != nullptr)
      slot.File.Closed = CloseSeam(slot.Handle, slot.File.Name);
    else
#endif
      slot.File.Closed = CloseFileHandle(slot.Handle);
    Counts[Gui].store(next + 1);
    Wake(Gui);
  }
}
}  // namespace

// FILETIME is the 64-bit value in two halves, low first, as it is in memory.
void SetFileTimes(FileHandle, std::uint64_t created, std::uint64_t accessed,
                  std::uint64_t modified) {
  const std::uint64_t times[3] = {created, accessed, modified};
  std::memcpy(NextTimes, times, sizeof NextTimes);
}

void SetDosFileTime(FileHandle, std::uint32_t dosDateTime) {
  FILETIME local;
  std::memset(NextTimes, 0, sizeof NextTimes);
  if (DosDateTimeToFileTime(static_cast<WORD>(dosDateTime >> 16), static_cast<WORD>(dosDateTime),
                            &local))
    LocalFileTimeToFileTime(&local, &NextTimes[2]);
}

bool FinishOutputFile(FileHandle handle, const std::string& name, bool written) {
  // Room first: that may show the boxes of earlier outcomes, with the handle still the caller's.
  ApplyFinishedFiles(FilesInFlightLimit - 1);
  const unsigned handed = Counts[Worker].load();
  Slot& slot = Slots[handed % FilesInFlightLimit];
  slot.Handle = handle;
  std::memcpy(slot.Times, NextTimes, sizeof NextTimes);
  slot.File.Name = name;
  slot.File.Item = written ? ExtractingItem : -1;
  // The worker starts with the first file. One that cannot be started is memory the system does
  // not have: the program ends as when the heap has none.
  if (Events[Gui] == nullptr) {
    for (HANDLE& event : Events) event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (Events[Gui] == nullptr || Events[Worker] == nullptr ||
        CreateThread(nullptr, 64 * 1024, WorkerMain, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION,
                     nullptr) == nullptr)
      FatalText("no memory");
  }
  Counts[Worker].store(handed + 1);
  if (handed + 1 - Counts[Gui].load() >= WakeBatch) Wake(Worker);
  return true;
}

unsigned FilesInFlight() { return Counts[Worker].load() - Taken; }

bool PathInFlight(const std::string& path) {
  for (unsigned n = Taken; n != Counts[Worker].load(); ++n)
    if (lstrcmpiA(Slots[n % FilesInFlightLimit].File.Name.c_str(), path.c_str()) == 0) return true;
  return false;
}

const FinishedFile* TakeFinishedFile(bool wait) {
  if (Taken == Counts[Worker].load()) return nullptr;
  if (Counts[Gui].load() == Taken) {
    if (!wait) return nullptr;
    Wake(Worker);
#ifdef FWSFX_WORKER_SEAM
    if (WaitSeam != nullptr) WaitSeam();
#endif
    WaitWhile(Gui, Taken);
  }
  return &Slots[Taken++ % FilesInFlightLimit].File;
}
