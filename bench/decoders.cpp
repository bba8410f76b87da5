/*
 * Gives the decoders one shape of call: a corpus in, plain bytes into the caller's buffer, the
 * byte count back. The project's decoders take their stream from shared globals, so StartStream
 * must set these before each run and Finished must read the results before the next one.
 * InflateZlib keeps its state in a local z_stream instead.
 */
#include "decoders.h"

#include <zlib.h>

#include "extract/crc32.h"
#include "inflate/FWSFXInflate19.h"
#include "lzma/FWSFXLzma19.h"
#include "startup/os_access.h"

namespace {
// The stream state as ExtractEntry sets it: packed bytes from the file's start, output to memory.
void StartStream(FileHandle file, std::size_t packed, const Corpus& c, std::uint8_t* out) {
  ArchiveHandle = file;
  SeekArchive(SeekFrom::Begin, 0);
  CompressedLeft = static_cast<std::int64_t>(packed);
  UncompressedLeft = c.Plain.size();
  RunningCrc = 0xFFFFFFFF;
  OutputHandle = InvalidFile;
  MemoryOutput = out;
}

std::size_t Finished(std::uint8_t* out, std::uint32_t& crc) {
  crc = RunningCrc ^ 0xFFFFFFFF;
  // The decoder moves MemoryOutput forward as it writes, so its distance from the start is the
  // byte count.
  return static_cast<std::size_t>(MemoryOutput - out);
}
}  // namespace

std::size_t InflateOurs(FileHandle file, const Corpus& c, std::uint8_t* out, std::uint32_t& crc) {
  StartStream(file, c.Packed.size(), c, out);
  Inflate(nullptr, 0);
  return Finished(out, crc);
}

std::size_t LzmaOurs(FileHandle file, const Corpus& c, std::uint8_t* out, std::uint32_t& crc) {
  StartStream(file, c.Lzma.size(), c, out);
  CurrentEntry.Flags = EntryLzmaEndMarker;
  // On failure crc keeps the caller's old value, as Finished is not reached.
  if (DecodeLzmaEntry() != DecodeOutcome::Done) return 0;
  return Finished(out, crc);
}

std::size_t InflateZlib(const Corpus& c, std::uint8_t* out) {
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(c.Packed.data());
  z.avail_in = static_cast<uInt>(c.Packed.size());
  z.next_out = out;
  z.avail_out = static_cast<uInt>(c.Plain.size());
  // Z_STREAM_END comes only when the whole stream fitted into the plain size; any other status is
  // returned as 0.
  const int status = inflate(&z, Z_FINISH);
  const std::size_t produced = z.total_out;
  inflateEnd(&z);
  return status == Z_STREAM_END ? produced : 0;
}

std::uint32_t ZlibCrc(const std::uint8_t* bytes, std::size_t n) {
  return static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(n)));
}

std::uint32_t OursCrcInPieces(const std::uint8_t* bytes, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFF;
  // 70,000 bytes go in as 32,768, 32,768 and 4,464; the unfinished CRC passes from piece to piece
  // and is inverted once.
  for (std::size_t at = 0; at < n; at += CrcPiece)
    UpdateCrc(bytes + at, static_cast<std::int32_t>(n - at < CrcPiece ? n - at : CrcPiece), crc);
  return crc ^ 0xFFFFFFFF;
}

std::uint32_t ZlibCrcInPieces(const std::uint8_t* bytes, std::size_t n) {
  uLong crc = crc32(0, nullptr, 0);
  for (std::size_t at = 0; at < n; at += CrcPiece)
    crc = crc32(crc, bytes + at, static_cast<uInt>(n - at < CrcPiece ? n - at : CrcPiece));
  return static_cast<std::uint32_t>(crc);
}
