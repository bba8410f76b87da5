/*
 * Runs Inflate on a memory block or on a range of a file and gathers the result. The decoder works
 * on global state, so RunInto sets the output pointer, both byte counts and the CRC before the
 * call and reads them back afterwards. A file run must first have ArchiveHandle open and
 * positioned at the compressed data.
 */
#include "support/inflate_runs.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "extract/crc32.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/os_access.h"

namespace {
// Output into an exactly sized heap block; the result holds what arrived.
InflateRun RunInto(const std::uint8_t* source, std::int32_t sourceSize, std::int64_t compressedSize,
                   std::size_t outputLimit) {
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[outputLimit]);
  OutputHandle = InvalidFile;
  MemoryOutput = out.get();
  UncompressedLeft = outputLimit;
  CompressedLeft = compressedSize;
  // The all-ones start and the inversion after the run belong together; both are needed for the
  // standard CRC-32.
  RunningCrc = 0xFFFFFFFF;
  InflateRun run;
  run.Outcome = Inflate(source, sourceSize);
  // MemoryOutput has moved on past the last byte written, so it marks the end of the output.
  run.Output.assign(out.get(), MemoryOutput);
  run.Crc = RunningCrc ^ 0xFFFFFFFF;
  run.CompressedTaken = compressedSize - CompressedLeft;
  run.UncompressedLeft = UncompressedLeft;
  // The block is freed on return, so the global must not keep pointing into it.
  MemoryOutput = nullptr;
  return run;
}
}  // namespace

InflateRun InflateFromMemory(const Bytes& stream, std::size_t outputLimit) {
  if (stream.empty() || stream.size() > 65535) throw std::invalid_argument("not a memory source");
  std::unique_ptr<std::uint8_t[]> source(new std::uint8_t[stream.size()]);
  std::copy(stream.begin(), stream.end(), source.get());
  const auto size = static_cast<std::int32_t>(stream.size());
  return RunInto(source.get(), size, size, outputLimit);
}

InflateRun InflateFromFile(const std::string& path, std::int64_t offset, std::int64_t compressedSize,
                           std::size_t outputLimit) {
  ArchiveHandle = OpenFileForReading(path);
  if (ArchiveHandle == InvalidFile) throw std::runtime_error("cannot open " + path);
  if (SeekArchive(SeekFrom::Begin, offset) != offset) throw std::runtime_error("cannot seek");
  return RunInto(nullptr, 0, compressedSize, outputLimit);
}
