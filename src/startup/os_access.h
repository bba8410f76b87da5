// The few plain routines through which the portable core reaches the operating system.
// Windows implements them over Win32 (os_access_win.cpp); the host build has one stand-in
// (src/host/os_access_host.cpp) for tests, fuzzers and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// Opens an existing file for reading (others may read too); InvalidFile on failure.
FileHandle OpenReadOnlyFile(const std::string& path);

// Creates the file anew for writing, with the given attribute bits (FILE_ATTRIBUTE_*), replacing
// one that exists; InvalidFile on failure. On Windows an existing file is replaced only after the
// outcomes of the files before it are applied (file_worker_win.cpp).
FileHandle CreateOutputFile(const std::string& path, std::uint32_t attributes);

// Opens the file for writing at its end, creating it when it is missing (others may read it);
// InvalidFile on failure.
FileHandle OpenAppendFile(const std::string& path);

// Creates a temporary file anew for reading and writing, not shared; InvalidFile on failure.
FileHandle CreateTemporaryFile(const std::string& path);

// Deletes the file; a failure is passed over.
void DeletePath(const std::string& path);

// A free file name with the prefix "SFX" in the temporary folder ("%temp%"), made by creating the
// file; empty when none can be made.
std::string MakeTemporaryName();

// True when the volume label of the drive whose root is given can be read and equals the label,
// case ignored.
bool VolumeLabelIs(const std::string& root, const std::string& label);

// Sets the three times of an open output file (FILETIME values: 100 ns since 1601, UTC), or only
// the last-write time from an MS-DOS date (high 16 bits) and time (low 16 bits) in local time.
// Failures are passed over. On Windows the times are kept for the file's FinishOutputFile, and
// the file-system worker sets them before it closes the file.
void SetFileTimes(FileHandle handle, std::uint64_t created, std::uint64_t accessed,
                  std::uint64_t modified);
void SetDosFileTime(FileHandle handle, std::uint32_t dosDateTime);

// The FILETIME (UTC) that SetDosFileTime gives a file for the MS-DOS date and time (local time);
// 0 for a date and time that do not convert.
std::uint64_t DosTimeAsFileTime(std::uint32_t dosDateTime);

// The last-write time (FILETIME, UTC) of the file at path; 0 when no file is there (nothing, or
// a folder) or its time cannot be read.
std::uint64_t ExistingFileTime(const std::string& path);

// The most that one write of an output file hands over: a half of the decoder's window, a read
// of a stored entry.
constexpr std::uint32_t OutputPieceSize = 32768;

// Writes count bytes (at most OutputPieceSize) of an output file, as WriteFileAll does. The host writes them at once and
// returns the write's outcome. Windows hands a copy to its file-system worker, which writes them
// in order before it closes the file, and returns true; a failed write is reported when the
// file's outcome is applied (message 11, which ends the program).
bool WriteOutputFile(FileHandle handle, const void* buffer, std::uint32_t count);

// Closes a fully written output file, after its times (SetFileTimes, SetDosFileTime); name is
// the file's path for messages, and written tells whether its entry's data came out whole and
// right. False only when the close is known to have failed: the host closes at once and
// returns the close's outcome. Windows hands the file to its file-system worker, which sets the
// times and closes it, and returns true; the extraction run applies the outcome later, in the
// order the files were handed over (ApplyFinishedFiles, extract_entry.h), so that a failed
// close is reported as message 3 there.
bool FinishOutputFile(FileHandle handle, const std::string& name, bool written);

// Heap blocks for buffers and tables; AllocateBlock returns null when memory is short.
void* AllocateBlock(std::size_t size);
void FreeBlock(void* block);

// A message box; style bits as MessageBoxA takes them. Returns the button pressed (IDOK, ...).
int SystemMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style);

// The licence dialog with the text (UTF-8) and no owner; true when the user accepted it.
bool ShowLicenceDialog(const std::vector<std::uint8_t>& text);

// Ends the process with the exit code; the caller has already run the shutdown.
[[noreturn]] void TerminateProgram(int exitCode);
