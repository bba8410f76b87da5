/*
 * Carries out the program's file, memory, message-box and exit requests with POSIX calls, or
 * records them in globals that a caller can inspect. Archive reads and seeks share the one
 * descriptor in ArchiveHandle and its file position, while output functions take their handle as
 * an argument. Open failures are reported as InvalidFile, and WriteFileAll accepts that value and
 * simply fails. Recorded boxes and times pile up, and scripted answers are used up, until
 * ResetStandIn is called, so it belongs between independent runs.
 */
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "host/host_stand_in.h"
#include "startup/os_access.h"
#include "strings/FWSFXStrings19.h"

std::vector<RecordedBox> RecordedBoxes;
std::deque<int> BoxAnswers;
std::vector<RecordedTime> RecordedTimes;
std::string DriveLabel;

FileHandle OpenHostFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  return fd < 0 ? InvalidFile : fd;
}

FileHandle CreateHostFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return fd < 0 ? InvalidFile : fd;
}

// Also resets recordings and hooks defined in the other host sources. Open descriptors,
// ArchiveHandle and blocks from AllocateBlock are left alone.
void ResetStandIn() {
  RecordedBoxes.clear();
  BoxAnswers.clear();
  RecordedTimes.clear();
  PasswordAnswers.clear();
  PasswordPrompts = 0;
  WrongPasswordSignals = 0;
  PendingMessages = nullptr;
  DriveLabel.clear();
  ListedItems.clear();
  VolumeSetPrepared = 0;
  RefuseBlock = nullptr;
}

std::int64_t SeekArchive(SeekFrom method, std::int64_t distance) {
  const int whence = method == SeekFrom::Begin ? SEEK_SET : method == SeekFrom::Current ? SEEK_CUR
                                                                                        : SEEK_END;
  const off_t at = ::lseek(static_cast<int>(ArchiveHandle), distance, whence);
  return at < 0 ? -1 : at;
}

// Loops because read may deliver fewer bytes than asked for. At the end of the file the result is
// the short count: asking for 100 bytes with 30 left returns 30.
std::int32_t ReadArchive(void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  std::int32_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(static_cast<int>(ArchiveHandle), static_cast<char*>(buffer) + done,
                               static_cast<std::size_t>(count - done));
    // An error gives 0 even when earlier rounds have already put bytes into the buffer.
    if (got < 0) return 0;
    if (got == 0) break;
    done += static_cast<std::int32_t>(got);
  }
  return done;
}

std::int64_t ArchiveFileSize() {
  struct stat st;
  if (::fstat(static_cast<int>(ArchiveHandle), &st) != 0) return -1;
  return st.st_size;
}

bool WriteFileAll(FileHandle handle, const void* buffer, std::uint32_t count) {
  if (handle == InvalidFile) return false;
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t put =
        ::write(static_cast<int>(handle), static_cast<const char*>(buffer) + done, count - done);
    // A write that makes no progress counts as failure, which also keeps the loop from running
    // forever. Bytes written before it stay in the file.
    if (put <= 0) return false;
    done += static_cast<std::uint32_t>(put);
  }
  return true;
}

bool CloseFileHandle(FileHandle handle) { return ::close(static_cast<int>(handle)) == 0; }

FileHandle OpenReadOnlyFile(const std::string& path) { return OpenHostFile(path); }

FileHandle CreateOutputFile(const std::string& path, std::uint32_t) { return CreateHostFile(path); }

// O_APPEND puts every write at the current end of the file, and a missing file is created.
FileHandle OpenAppendFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  return fd < 0 ? InvalidFile : fd;
}

FileHandle CreateTemporaryFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  return fd < 0 ? InvalidFile : fd;
}

void DeletePath(const std::string& path) { ::unlink(path.c_str()); }

std::string MakeTemporaryName() {
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder != nullptr ? folder : "/tmp") + "/SFXXXXXXX";
  // mkstemp replaces the last six X in place, so it needs the string's own writable buffer. It
  // also creates the file, which stays behind empty and keeps the name taken after the close.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return std::string();
  ::close(fd);
  return name;
}

// The drive argument is ignored. An empty DriveLabel matches nothing, not even an empty label,
// because it stands for an unreadable drive.
bool VolumeLabelIs(const std::string&, const std::string& label) {
  return !DriveLabel.empty() && ::strcasecmp(DriveLabel.c_str(), label.c_str()) == 0;
}

void SetFileTimes(FileHandle handle, std::uint64_t created, std::uint64_t accessed,
                  std::uint64_t modified) {
  RecordedTimes.push_back({handle, created, accessed, modified, 0});
}

void SetDosFileTime(FileHandle handle, std::uint32_t dosDateTime) {
  RecordedTimes.push_back({handle, 0, 0, 0, dosDateTime});
}

// At once: the host has no file-system worker, and its times are set already.
bool WriteOutputFile(FileHandle handle, const void* buffer, std::uint32_t count) {
  return WriteFileAll(handle, buffer, count);
}

bool FinishOutputFile(FileHandle handle, const std::string&, bool) { return CloseFileHandle(handle); }

std::function<bool(std::size_t)> RefuseBlock;

// Without a RefuseBlock hook this is plain malloc. Blocks must go back through FreeBlock, which
// accepts null.
void* AllocateBlock(std::size_t size) { return RefuseBlock && RefuseBlock(size) ? nullptr : std::malloc(size); }
void FreeBlock(void* block) { std::free(block); }

int SystemMessageBox(WindowHandle, const char* text, const char* caption, unsigned style) {
  RecordedBoxes.push_back({text, caption, style});
  if (BoxAnswers.empty()) return AnswerOk;
  const int answer = BoxAnswers.front();
  BoxAnswers.pop_front();
  return answer;
}

// The exception unwinds the stack, so destructors run on the way to the caller that catches it,
// unlike at a real process exit.
void TerminateProgram(int exitCode) { throw ProgramEnded{exitCode}; }
