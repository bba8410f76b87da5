// The file-system worker: one thread that writes the output files, sets the times of finished
// ones and closes them, first in first out, while the GUI thread goes on decoding. Under Wine
// each of those calls is a round trip to the server, and on Windows the close is where scanners
// look at a file; none of them holds up the decoding any more.
//
// The worker touches no window, box or log and ends nothing: it writes, sets times and closes,
// and nothing else. The GUI thread hands pieces of output over (WriteOutputFile, os_access.h)
// and then the file (FinishOutputFile), takes files back with their outcome (TakeFinishedFile)
// and applies that (ApplyFinishedFiles, extract_entry.h). Its state is two fixed rings, of files
// and of pieces, so memory stays bounded.
#pragma once

#include <cstddef>
#include <string>

#include "startup/os_access.h"

// At most this many files are handed over and not yet taken back: handing over one more first
// applies the oldest. FinishOutputFile is never called while an outcome is being applied.
constexpr unsigned FilesInFlightLimit = 8;

// Pieces of output (WriteOutputFile) are copied into a ring of this many: handing over one more
// than it holds waits for the oldest to be written.
constexpr unsigned PiecesInFlightLimit = 8;

// The list item of the entry being extracted, set by the run before each entry: a file handed
// over carries it back when its entry was written whole and right (-1 otherwise).
extern int ExtractingItem;

// A file taken back: its path, the item of its written entry (-1: none), whether a write of it or
// of a file before it failed, and whether it closed.
struct FinishedFile {
  std::string Name;
  int Item;
  bool WriteFailed;
  bool Closed;
};

// Files handed over and not yet taken back.
unsigned FilesInFlight();

// True when a file of this path (case ignored) is handed over and not yet taken back.
bool PathInFlight(const std::string& path);

// Returns once every piece handed over is written: no write goes on behind the caller's back.
void WaitForOutputPieces();

// Takes back the oldest file handed over once the worker has finished it, waiting for that when
// wait is set; the record stays valid until the next file is handed over. Null when no file is
// handed over, or, without wait, when the oldest is not finished yet.
const FinishedFile* TakeFinishedFile(bool wait);

// The bytes of the worker's state, its rings included: fixed, beside the heap (for the heap count
// of the test build, which counts it with the rest).
std::size_t WorkerStateSize();

#ifdef FWSFX_WORKER_SEAM
// Test-only seams: the worker closes each file through CloseSeam when it is set (true: closed;
// it must close the handle either way), and the GUI thread calls WaitSeam each time before it
// blocks on the worker.
extern bool (*CloseSeam)(FileHandle handle, const std::string& name);
extern void (*WaitSeam)();
#endif
