// The heap count of the test build FWSFX19_heapcount: every block of the program's heap, from
// AllocateBlock and operator new alike, counted while the stub runs.
#pragma once

// After a block was taken (null is ignored) and before it is given back.
void CountAllocated(void* block);
void CountFreed(void* block);

// Writes the count beside the running program, to its path with ".heap" added, one "key value"
// a line, sizes in bytes:
//   peak            the most bytes in use at one time
//   peak-entries    of that peak, the entry records (Entries, grown to GrownEntryRoom records;
//                   while it grows, the old and the new array)
//   peak-buffers    of that peak, the fixed buffers: the decoder's window (65,536 bytes), its
//                   input and the stored copy's buffer (32,768 bytes each)
//   peak-rest       the most bytes in use at one time besides the entry records and those buffers
//   worker          the file-system worker's state, fixed beside the heap: counted in peak and
//                   in peak-rest
//   entries         the most entries listed; entry-record the bytes of one record
//   blocks          the blocks taken in all; in-use the bytes still in use at the end
void WriteHeapCount();
