// The few plain routines through which the portable core reaches the operating system.
// Windows implements them over Win32 (os_access_win.cpp); the host build has one stand-in
// (src/host/os_access_host.cpp) for tests, fuzzers and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "startup/FWSFXVars19.h"

enum class SeekFrom { Begin = 0, Current = 1, End = 2 };

// Moves the position of ArchiveHandle; returns the new position, or -1 when the move failed.
std::int64_t SeekArchive(SeekFrom method, std::int64_t distance);

// Reads up to count bytes from ArchiveHandle at its position; returns the bytes read, 0 on failure.
std::int32_t ReadArchive(void* buffer, std::int32_t count);

// Size of the file open in ArchiveHandle, or -1 when it cannot be told.
std::int64_t ArchiveFileSize();

// Writes count bytes to the file; true only when all of them were written.
bool WriteFileAll(FileHandle handle, const void* buffer, std::uint32_t count);

// Closes a valid handle; true when the system closed it.
bool CloseFileHandle(FileHandle handle);

// Heap blocks for buffers and tables; AllocateBlock returns null when memory is short.
void* AllocateBlock(std::size_t size);
void FreeBlock(void* block);

// A message box; style bits as MessageBoxA takes them. Returns the button pressed (IDOK, ...).
int SystemMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style);

// Ends the process with the exit code; the caller has already run the shutdown.
[[noreturn]] void TerminateProgram(int exitCode);
