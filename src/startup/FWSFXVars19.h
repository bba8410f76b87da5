// Process-wide shared state of the extractor. Every global here has exactly one definition
// (vars.cpp); all units read and write these same instances. Strings are byte strings in the
// system ANSI code page.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive_entry.h"

// A file handle as the Win32 file routines know it; the host stand-in keeps a POSIX descriptor.
using FileHandle = std::intptr_t;
constexpr FileHandle InvalidFile = -1;

// A window handle passed through portable code untouched (an HWND on Windows).
using WindowHandle = void*;

extern FileHandle ArchiveHandle;   // the own executable (or the current volume), read only
extern FileHandle OutputHandle;    // the entry's output file while it is written
extern std::string OutputName;     // that file's name, for messages
extern std::string ExePath;        // full path of the file open in ArchiveHandle

extern std::uint8_t* MemoryOutput;      // when set and OutputHandle is invalid: output goes here
extern std::int64_t CompressedLeft;     // input bytes the current stream may still consume
extern std::uint64_t UncompressedLeft;  // output bytes the current stream may still write

extern ArchiveEntry CurrentEntry;  // the entry being extracted; its Flags drive decryption

// Back to the state at process start (handles invalid, counters 0, strings empty); for tests.
void ResetSharedState();
