/*
 * Writes a file under a temporary name and renames it into place at the end, so that a failure
 * before then leaves the final path untouched. Write gathers small blocks in a buffer, Finish
 * closes the file and lets a step work on it, and Commit does the rename. Without a successful
 * Commit the destructor deletes the temporary file.
 */
#include "zip/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/failure.h"
#include "base/path_text.h"

namespace {
constexpr std::size_t BufferSize = 1 << 20;
}  // namespace

PendingFile::PendingFile(std::string path) : FinalPath(std::move(path)) {
  // The rename in Commit works only within one file system, hence a name beside the final one.
  std::string name = FolderPrefix(FinalPath) + ".sfxpack-XXXXXX";
  Descriptor = ::mkstemp(name.data());
  if (Descriptor < 0) throw InputError("cannot create " + FinalPath + ": " + std::strerror(errno));
  TemporaryPath = name;
  // mkstemp makes the file private; the result gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(Descriptor, 0666 & ~mask);
  Buffer.reserve(BufferSize);
}

PendingFile::~PendingFile() {
  if (Descriptor >= 0) ::close(Descriptor);
  if (!Committed) ::unlink(TemporaryPath.c_str());
}

void PendingFile::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  Written += size;
  if (Buffer.size() + size > BufferSize) Flush();
  // The buffer is empty here, since any earlier bytes plus a block this large exceed the limit and
  // were flushed, so the order of the bytes holds.
  if (size >= BufferSize) {
    WriteAll(bytes, size);
    return;
  }
  Buffer.insert(Buffer.end(), bytes, bytes + size);
}

void PendingFile::Flush() {
  WriteAll(Buffer.data(), Buffer.size());
  Buffer.clear();
}

void PendingFile::WriteAll(const std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(Descriptor, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw InputError("cannot write " + FinalPath + ": " + std::strerror(errno));
    done += static_cast<std::size_t>(wrote);
  }
}

void PendingFile::Close() {
  if (Descriptor < 0) return;
  Flush();
  Buffer = {};
  const int descriptor = Descriptor;
  // Cleared before the close can fail, so that the destructor does not close the same number a
  // second time.
  Descriptor = -1;
  if (::close(descriptor) != 0) {
    throw InputError("cannot write " + FinalPath + ": " + std::strerror(errno));
  }
}

void PendingFile::Finish(const FinishStep& step) {
  Close();
  if (step) step(TemporaryPath);
}

void PendingFile::Commit() {
  Close();
  if (std::rename(TemporaryPath.c_str(), FinalPath.c_str()) != 0) {
    throw InputError("cannot create " + FinalPath + ": " + std::strerror(errno));
  }
  Committed = true;
}
