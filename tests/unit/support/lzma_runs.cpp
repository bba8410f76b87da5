/*
 * Decodes one LZMA entry from a temporary file in which filler surrounds the data. The archive
 * handle, output pointer, counts, CRC and entry flags are globals that must all be set before
 * DecodeLzmaEntry, and the results are read back from them.
 */
#include "support/lzma_runs.h"

#include <algorithm>
#include <memory>

#include "archive/archive_entry.h"
#include "extract/crc32.h"
#include "lzma/FWSFXLzma19.h"
#include "startup/file_access.h"
#include "startup/os_access.h"

LzmaRun DecodeLzmaFromFile(const Bytes& entry, std::uint64_t size, bool endMarker) {
  constexpr std::size_t Around = 100;
  // The filler differs before and behind: a 30-byte entry makes a 230-byte file with the entry at
  // offset 100.
  Bytes file(Around + entry.size() + Around, 0xA5);
  std::fill_n(file.begin(), Around, 0x5A);
  std::copy(entry.begin(), entry.end(), file.begin() + Around);
  const std::string path = TempPath("entry.lzma");
  WriteWholeFile(path, file);
  // Closes the file an earlier run left open before its handle is overwritten.
  CloseHandleChecked(ArchiveHandle);
  ArchiveHandle = OpenFileForReading(path);
  SeekArchive(SeekFrom::Begin, Around);
  // Room for the size, or for nothing where no output is expected of a size beyond memory.
  const std::size_t room = size < (1u << 26) ? static_cast<std::size_t>(size) : 0;
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[room + 1]);
  OutputHandle = InvalidFile;
  MemoryOutput = out.get();
  CompressedLeft = static_cast<std::int64_t>(entry.size());
  // The full size is recorded even where the buffer has only one byte, as for sizes from 64 MiB.
  UncompressedLeft = size;
  RunningCrc = 0xFFFFFFFF;
  CurrentEntry.Flags = endMarker ? EntryLzmaEndMarker : 0;
  LzmaRun run;
  run.Outcome = DecodeLzmaEntry();
  run.Output.assign(out.get(), MemoryOutput);
  run.Crc = RunningCrc ^ 0xFFFFFFFF;
  run.CompressedLeft = CompressedLeft;
  MemoryOutput = nullptr;
  return run;
}
