#include "extract/file_worker_win.h"

#include <windows.h>

#include <atomic>

#include "extract/extract_entry.h"
#include "startup/file_access.h"
#include "strings/FWSFXStrings19.h"

int ExtractingItem = -1;

#ifdef FWSFX_WORKER_SEAM
bool (*CloseSeam)(FileHandle handle, const std::string& name) = nullptr;
void (*WaitSeam)() = nullptr;
#endif

namespace {
// A file handed over. The GUI thread fills a slot before Handed counts it, and reads Closed only
// after Finished has counted it; the worker reads the rest and writes Closed in between.
struct Slot {
  FileHandle Handle;
  OutputTimes Times;
  FinishedFile File;
};
Slot Slots[FilesInFlightLimit];

// Counts since the process began; file n is in slot n % FilesInFlightLimit. Handed is written by
// the GUI thread and Finished by the worker, each read by the other (acquire, against its
// release); Taken is the GUI thread's own.
std::atomic<unsigned> Handed, Finished;
unsigned Taken;

// Each side sleeps on its event after saying so in its flag, and looks at the counters once more
// before it sleeps; the other side sets the event only when it finds the flag, since under Wine
// every SetEvent and every wait is a round trip to the server. The GUI thread wakes the worker
// once WakeBatch files wait for it, and whenever it is about to wait for the worker itself.
constexpr unsigned WakeBatch = FilesInFlightLimit / 2;
HANDLE WorkReady, FileDone;  // auto-reset events
std::atomic<bool> WorkerSleeps, GuiSleeps;

// Says so in the flag, then sleeps on the event unless the count has moved from seen meanwhile.
// A flag left set, or an event set for a sleeper that did not sleep, only costs one spurious
// wake: every sleeper looks at the counters again.
void SleepOn(std::atomic<bool>& sleeps, HANDLE event, const std::atomic<unsigned>& count,
           unsigned seen) {
  sleeps.store(true);
  if (count.load() == seen) WaitForSingleObject(event, INFINITE);
}

void Wake(std::atomic<bool>& sleeps, HANDLE event) {
  if (sleeps.exchange(false)) SetEvent(event);
}

void Finish(Slot& slot) {
  SetOutputTimes(slot.Handle, slot.Times);
#ifdef FWSFX_WORKER_SEAM
  if (CloseSeam != nullptr) {
    slot.File.Closed = CloseSeam(slot.Handle, slot.File.Name);
    return;
  }
#endif
  slot.File.Closed = CloseFileHandle(slot.Handle);
}

DWORD WINAPI WorkerMain(void*) {
  for (unsigned next = 0;; ++next) {
    while (Handed.load(std::memory_order_acquire) == next) SleepOn(WorkerSleeps, WorkReady, Handed, next);
    Finish(Slots[next % FilesInFlightLimit]);
    Finished.fetch_add(1);
    Wake(GuiSleeps, FileDone);
  }
}

// Starts the worker with the first file. A worker that cannot be started is memory the system
// does not have: the program ends as when the heap has none.
void StartWorker() {
  if (FileDone != nullptr) return;
  WorkReady = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  FileDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (WorkReady == nullptr || FileDone == nullptr ||
      CreateThread(nullptr, 64 * 1024, WorkerMain, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION,
                   nullptr) == nullptr)
    FatalText("no memory");
}
}  // namespace

bool FinishOutputFile(FileHandle handle, const OutputTimes& times, const std::string& name,
                      bool written) {
  // Room first: that may show the boxes of earlier outcomes, with the handle still the caller's.
  if (FilesInFlight() == FilesInFlightLimit) ApplyFinishedFiles(FilesInFlightLimit - 1);
  Slot& slot = Slots[Handed.load(std::memory_order_relaxed) % FilesInFlightLimit];
  slot.Handle = handle;
  slot.Times = times;
  slot.File.Name = name;
  slot.File.Item = written ? ExtractingItem : -1;
  StartWorker();
  if (Handed.fetch_add(1) + 1 - Finished.load() >= WakeBatch) Wake(WorkerSleeps, WorkReady);
  return true;
}

unsigned FilesInFlight() { return Handed.load(std::memory_order_relaxed) - Taken; }

bool PathInFlight(const std::string& path) {
  for (unsigned n = Taken; n != Handed.load(std::memory_order_relaxed); ++n)
    if (lstrcmpiA(Slots[n % FilesInFlightLimit].File.Name.c_str(), path.c_str()) == 0) return true;
  return false;
}

const FinishedFile* TakeFinishedFile(bool wait) {
  if (Taken == Handed.load(std::memory_order_relaxed)) return nullptr;
  while (Finished.load(std::memory_order_acquire) == Taken) {
    if (!wait) return nullptr;
    Wake(WorkerSleeps, WorkReady);
#ifdef FWSFX_WORKER_SEAM
    if (WaitSeam != nullptr) WaitSeam();
#endif
    SleepOn(GuiSleeps, FileDone, Finished, Taken);
  }
  return &Slots[Taken++ % FilesInFlightLimit].File;
}
