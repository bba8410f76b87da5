// Process-wide shared state of the extractor. Every global here has exactly one definition
// (vars.cpp); all units read and write these same instances. Strings are byte strings in the
// system ANSI code page.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive_entry.h"
#include "startup/sfx_header.h"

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

extern void* ModuleInstance;         // the running image: resources, templates, image headers
extern void* SystemImageList;        // the shell's small-icon list
extern WindowHandle MainDialogWindow;
extern SfxHeader Header;
extern std::uint32_t ArchiveStart;   // end of the stub image, then the first byte of the zip data
extern std::int32_t SpanMode;        // 0 one file; 1 removable disks; 2 numbered volume files
extern std::string Caption;
extern std::string DestinationSpec;      // header string 2
extern std::string RunCommand;           // header string 3
extern std::string DestinationFallback;  // header string 4
extern std::string StartMessage;         // header string 5
extern std::string DestinationFolder;    // the resolved destination; the main dialog edits it
extern bool VolatileCreated;             // the temporary "<VOLATILE>" folder was made
extern std::string VolatileFolder;
extern std::string VolatileName;
extern std::int32_t ChosenLanguage;      // result of the language dialog

// Back to the state at process start (handles invalid, counters 0, strings empty); for tests.
void ResetSharedState();
