#include "base/progress.h"

#include <unistd.h>

#include <cstdio>

namespace {
std::string Megabytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  return text;
}
}  // namespace

Progress::Progress(std::ostream& err, bool enabled, std::uint64_t files, std::uint64_t bytes)
    : Err(err), Enabled(enabled && ::isatty(STDERR_FILENO)), Files(files), Bytes(bytes),
      Start(std::chrono::steady_clock::now()), LastDrawn(Start) {}

void Progress::Done(std::uint64_t bytes) {
  ++FilesDone;
  BytesDone += bytes;
  if (!Enabled) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - Start < std::chrono::seconds(1) || now - LastDrawn < std::chrono::milliseconds(200)) return;
  LastDrawn = now;
  const double seconds = std::chrono::duration<double>(now - Start).count();
  const double share = Bytes == 0 ? 1.0 : static_cast<double>(BytesDone) / static_cast<double>(Bytes);
  const int width = 30, filled = static_cast<int>(share * width);
  Err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
      << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << FilesDone << "/" << Files
      << " files, " << Megabytes(static_cast<double>(BytesDone)) << " of "
      << Megabytes(static_cast<double>(Bytes)) << ", " << Megabytes(static_cast<double>(BytesDone) / seconds)
      << "/s " << std::flush;
  Drawn = true;
}

Progress::~Progress() {
  if (Drawn) Err << "\r" << std::string(100, ' ') << "\r" << std::flush;
}
