#include "extract/file_worker_win.h"

#include <windows.h>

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
// the GUI thread, Finished by the worker, each read by the other with a barrier (Count); Taken
// is the GUI thread's own.
volatile LONG Handed, Finished;
unsigned Taken;

HANDLE WorkReady;  // auto-reset event, set after each file handed over
HANDLE FileDone;   // auto-reset event, set after each file the worker finished

unsigned Count(volatile LONG& counter) {
  return static_cast<unsigned>(InterlockedCompareExchange(&counter, 0, 0));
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
    while (Count(Handed) == next) WaitForSingleObject(WorkReady, INFINITE);
    Finish(Slots[next % FilesInFlightLimit]);
    InterlockedIncrement(&Finished);
    SetEvent(FileDone);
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
  Slot& slot = Slots[Handed % FilesInFlightLimit];
  slot.Handle = handle;
  slot.Times = times;
  slot.File.Name = name;
  slot.File.Item = written ? ExtractingItem : -1;
  StartWorker();
  InterlockedIncrement(&Handed);
  SetEvent(WorkReady);
  return true;
}

unsigned FilesInFlight() { return Handed - Taken; }

bool PathInFlight(const std::string& path) {
  for (unsigned n = Taken; n != static_cast<unsigned>(Handed); ++n)
    if (lstrcmpiA(Slots[n % FilesInFlightLimit].File.Name.c_str(), path.c_str()) == 0) return true;
  return false;
}

const FinishedFile* TakeFinishedFile(bool wait) {
  if (Taken == static_cast<unsigned>(Handed)) return nullptr;
  while (Count(Finished) == Taken) {
    if (!wait) return nullptr;
#ifdef FWSFX_WORKER_SEAM
    if (WaitSeam != nullptr) WaitSeam();
#endif
    WaitForSingleObject(FileDone, INFINITE);
  }
  return &Slots[Taken++ % FilesInFlightLimit].File;
}
