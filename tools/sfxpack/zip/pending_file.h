// A file written under a temporary name beside its final path and renamed over that path only
// when everything is written, so that a failed run leaves no half-written file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A last step on the finished file under its temporary name (given as its path), before the
// rename: it may rewrite the file; what it throws leaves no file behind.
using FinishStep = std::function<void(const std::string& path)>;

class PendingFile {
 public:
  // Creates the temporary file in the folder of path; InputError naming path when it cannot.
  explicit PendingFile(std::string path);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~PendingFile();

  // Appends the bytes; InputError naming the final path when the write fails (a full disk).
  void Write(const void* data, std::size_t size);
  // Bytes written so far.
  std::uint64_t Size() const { return Written; }
  const std::string& Path() const { return FinalPath; }

  // Flushes and closes the file; after this only Commit is allowed.
  void Close();
  // Closes the file if still open and runs the step, when there is one, on it.
  void Finish(const FinishStep& step);
  // Closes the file if still open and renames it to its final path.
  void Commit();

 private:
  void Flush();
  void WriteAll(const std::uint8_t* bytes, std::size_t size);

  std::string FinalPath;
  std::string TemporaryPath;
  int Descriptor = -1;
  bool Committed = false;
  std::uint64_t Written = 0;
  std::vector<std::uint8_t> Buffer;
};
