/*
 * Carries out the core's seeks, reads, writes, file opening, heap blocks and time conversions with
 * Win32 calls. AsHandle and FromHandle translate between FileHandle and Win32 handles at this
 * border. ArchiveHandle is shared: SeekArchive moves the position at which ReadArchive reads and
 * which it advances. Failures come back as -1, 0, false, null, InvalidFile or an empty name, and
 * the caller decides what follows.
 */
#include <windows.h>

#include <cstring>

#include "startup/os_access.h"

#ifdef FWSFX_COUNT_HEAP
#include "heap_count.h"
#endif

namespace {
HANDLE AsHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

std::int64_t SeekArchive(SeekFrom method, std::int64_t distance) {
  // The distance goes in as two halves: -4 gives high -1 and low 0xFFFFFFFC. The call replaces
  // high with the upper half of the new position.
  LONG high = static_cast<LONG>(distance >> 32);
  const DWORD low = SetFilePointer(AsHandle(ArchiveHandle), static_cast<LONG>(distance), &high,
                                   static_cast<DWORD>(method));
  // 0xFFFFFFFF is also a valid low half, as in position 0x1FFFFFFFF, so only the last error tells
  // a failure from it.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
  return (static_cast<std::int64_t>(high) << 32) | low;
}

std::int32_t ReadArchive(void* buffer, std::int32_t count) {
  DWORD got = 0;
  // A negative count must stop here, as the cast would turn -1 into 4294967295. At the end of the
  // file ReadFile succeeds with got 0, so 0 does not tell the end from a failure.
  if (count <= 0 || !ReadFile(AsHandle(ArchiveHandle), buffer, static_cast<DWORD>(count), &got,
                              nullptr))
    return 0;
  return static_cast<std::int32_t>(got);
}

std::int64_t ArchiveFileSize() {
  DWORD high = 0;
  const DWORD low = GetFileSize(AsHandle(ArchiveHandle), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
  return (static_cast<std::int64_t>(high) << 32) | low;
}

bool WriteFileAll(FileHandle handle, const void* buffer, std::uint32_t count) {
  DWORD put = 0;
  return WriteFile(AsHandle(handle), buffer, count, &put, nullptr) && put == count;
}

bool CloseFileHandle(FileHandle handle) { return CloseHandle(AsHandle(handle)) != 0; }

namespace {
FileHandle FromHandle(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? InvalidFile : reinterpret_cast<FileHandle>(handle);
}
}  // namespace

FileHandle OpenReadOnlyFile(const std::string& path) {
  return FromHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

FileHandle OpenAppendFile(const std::string& path) {
  // FILE_APPEND_DATA without general write access makes each write land at the end of the file, so
  // no seek is needed first.
  return FromHandle(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

FileHandle CreateTemporaryFile(const std::string& path) {
  return FromHandle(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
}

void DeletePath(const std::string& path) { DeleteFileA(path.c_str()); }

// GetTempFileNameA writes at most MAX_PATH bytes, also in UTF-8: the temporary folder's path has
// to fit them (the README says so).
std::string MakeTemporaryName() {
  char folder[MAX_PATH + 1];
  const DWORD length = ExpandEnvironmentStringsA("%temp%\\", folder, sizeof folder);
  char name[MAX_PATH + 1];
  // A length above the buffer size is the size that would have been needed, so the folder text is
  // unusable. The number 0 lets GetTempFileNameA choose a free name and create the file.
  if (length == 0 || length > sizeof folder || GetTempFileNameA(folder, "SFX", 0, name) == 0)
    return std::string();
  return name;
}

// A label has at most 32 characters: MAX_PATH bytes hold it in UTF-8 too.
bool VolumeLabelIs(const std::string& root, const std::string& label) {
  char text[MAX_PATH];
  return GetVolumeInformationA(root.c_str(), text, sizeof text, nullptr, nullptr, nullptr, nullptr,
                               0) &&
         lstrcmpiA(text, label.c_str()) == 0;
}

// The heap-counting test build (FWSFX_COUNT_HEAP) sees every block the program takes and gives
// back here, and writes its count at the end of the process.
void* AllocateBlock(std::size_t size) {
  void* block = HeapAlloc(GetProcessHeap(), 0, size);
#ifdef FWSFX_COUNT_HEAP
  CountAllocated(block);
#endif
  return block;
}

void FreeBlock(void* block) {
  if (block == nullptr) return;
#ifdef FWSFX_COUNT_HEAP
  CountFreed(block);
#endif
  HeapFree(GetProcessHeap(), 0, block);
}

int SystemMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style) {
  return MessageBoxA(static_cast<HWND>(owner), text, caption, style);
}

void TerminateProgram(int exitCode) {
#ifdef FWSFX_COUNT_HEAP
  // Has to come first, since ExitProcess does not return.
  WriteHeapCount();
#endif
  ExitProcess(static_cast<UINT>(exitCode));
}

namespace {
// FILETIME is the 64-bit value in two halves, low first, as it is in memory.
std::uint64_t TimeValue(const FILETIME& time) {
  // Copied rather than read through a cast pointer, because a FILETIME is only aligned to 4 bytes.
  std::uint64_t value;
  std::memcpy(&value, &time, sizeof value);
  return value;
}
}  // namespace

std::uint64_t DosTimeAsFileTime(std::uint32_t dosDateTime) {
  FILETIME local, utc;
  // 0x5A210000 splits into date 0x5A21, which is 1 January 2025, and time 0, midnight.
  if (!DosDateTimeToFileTime(static_cast<WORD>(dosDateTime >> 16), static_cast<WORD>(dosDateTime),
                             &local) ||
      !LocalFileTimeToFileTime(&local, &utc))
    return 0;
  return TimeValue(utc);
}

std::uint64_t ExistingFileTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  return TimeValue(data.ftLastWriteTime);
}
