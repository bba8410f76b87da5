// The progress line of a long sfxpack run on a terminal: files and bytes done and the rate,
// redrawn in place on stderr at most a few times a second, from the second second on. Silent
// when stderr is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

class Progress {
 public:
  Progress(std::ostream& err, bool enabled, std::uint64_t files, std::uint64_t bytes);
  // One more file of that many (uncompressed) bytes is done.
  void Done(std::uint64_t bytes);
  // Clears the line when one was drawn.
  ~Progress();

 private:
  std::ostream& Err;
  bool Enabled;
  bool Drawn = false;
  std::uint64_t Files, Bytes, FilesDone = 0, BytesDone = 0;
  std::chrono::steady_clock::time_point Start, LastDrawn;
};
