// File access of the driver: every unit reads the archive and writes its output through these.
#pragma once

#include <cstdint>

#include "startup/os_access.h"

// Reads exactly count bytes from ArchiveHandle or ends the program with message 9.
void ReadArchiveExact(void* buffer, std::int32_t count);

// Writes count bytes to the file, or copies them to MemoryOutput when the handle is invalid and
// MemoryOutput is set, and takes them from UncompressedLeft. A write beyond UncompressedLeft or
// one the file does not take whole ends the program with message 11 and the name; the entry's
// output file (OutputHandle) is written through WriteOutputFile, on Windows by the file-system
// worker, whose failed write is reported when the file's outcome is applied. Returns only on
// success; RunningCrc is left to the caller.
void WriteOutput(FileHandle handle, const void* buffer, std::uint32_t count, const char* name);

// WriteOutput of a piece of the current stream (at most OutputPieceSize bytes) to OutputHandle,
// named OutputName, and the piece added to RunningCrc: how the decoders and the stored copy hand
// over their output.
void WriteOutputPiece(const std::uint8_t* bytes, std::uint32_t count);

// Closes the handle when it is neither 0 nor invalid and reports whether that worked (true for
// no handle at all); the handle is invalid afterwards in both cases.
bool CloseHandleChecked(FileHandle& handle);
