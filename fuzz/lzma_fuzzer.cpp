// Fuzzes the LZMA decoder with arbitrary entry data. Input: a flags byte (bit 0: the entry's
// general-purpose bit 1, the stream ends with its end marker), the entry's size in three bytes
// (the low 18 bits taken, below 256 KB), then the entry's data as the zip format stores LZMA (the
// 4-byte header, the properties, the stream), read from the archive file. Besides the
// sanitizers' checks it asserts:
// - the file is never read past the entry's data, and CompressedLeft counts what was read;
// - no more than the size is written (the output is an exact heap block), and the bytes written
//   and UncompressedLeft add up; RunningCrc is the CRC-32 of what was written;
// - a stream that is Done gave exactly the size;
// - where lc + lp <= 4 (liblzma's limit), liblzma's raw decoder, given the same properties, the
//   size and the end marker as the flag says, agrees: when either decoder takes the stream as
//   whole, both do, with the same bytes.
// Output beyond the size ends the program through WriteOutput (ProgramEnded on the host): an
// expected outcome.

#include <lzma.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "extract/crc32.h"
#include "fuzz_support.h"
#include "host/host_stand_in.h"
#include "lzma/FWSFXLzma19.h"
#include "startup/FWSFXVars19.h"
#include "startup/shutdown.h"
#include "startup/os_access.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t ControlBytes = 4;
constexpr std::size_t ZipHeaderSize = 9;
constexpr std::uint32_t EndMarkerFlag = 1;

// liblzma's raw decoder over the stream behind the zip header, read as the decoder reads it: with
// the end marker required, or with the size known and an end marker there allowed. True when it
// ends having taken every byte, with exactly size bytes in out.
bool LiblzmaWhole(const std::uint8_t* entry, std::size_t n, bool endMarker, std::size_t size, Bytes& out) {
  lzma_filter filter = {LZMA_FILTER_LZMA1EXT, nullptr};
  if (lzma_properties_decode(&filter, nullptr, entry + 4, 5) != LZMA_OK) return false;
  auto* options = static_cast<lzma_options_lzma*>(filter.options);
  // The window the decoder takes, not what the properties ask: the same distances are valid.
  const std::uint32_t window = size > LZMA_DICT_SIZE_MIN ? static_cast<std::uint32_t>(size) : LZMA_DICT_SIZE_MIN;
  if (options->dict_size > window) options->dict_size = window;
  options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  lzma_set_ext_size(*options, endMarker ? UINT64_MAX : size);
  lzma_filter filters[2] = {filter, {LZMA_VLI_UNKNOWN, nullptr}};
  out.assign(size + 1, 0);
  std::size_t in = ZipHeaderSize;
  std::size_t made = 0;
  const lzma_ret r = lzma_raw_buffer_decode(filters, nullptr, entry, &in, n, out.data(), &made, out.size());
  free(filter.options);
  out.resize(made);
  return r == LZMA_OK && in == n && made == size;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BuildCrcTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < ControlBytes + ZipHeaderSize) return 0;
  const bool endMarker = (data[0] & EndMarkerFlag) != 0;
  const std::size_t outputSize = (data[1] | data[2] << 8 | data[3] << 16) & 0x3FFFF;
  const std::uint8_t* const entry = data + ControlBytes;
  const std::size_t entrySize = size - ControlBytes;

  ResetSharedState();
  ResetStandIn();
  LoadFuzzTexts();
  // The entry's data, followed by bytes that must never be read.
  std::vector<std::uint8_t> file(entry, entry + entrySize);
  file.resize(file.size() + 64, 0xA5);
  OpenArchiveFile(file);
  SeekArchive(SeekFrom::Begin, 0);
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[outputSize + 1]);
  OutputHandle = InvalidFile;
  MemoryOutput = out.get();
  CompressedLeft = static_cast<std::int64_t>(entrySize);
  UncompressedLeft = outputSize;
  RunningCrc = 0xFFFFFFFF;
  bool ended = false;
  DecodeOutcome outcome = DecodeOutcome::Damaged;
  try {
    CurrentEntry.Flags = endMarker ? EntryLzmaEndMarker : 0;
    outcome = DecodeLzmaEntry();
  } catch (const ProgramEnded&) {
    ended = true;
  }
  const std::size_t written = static_cast<std::size_t>(MemoryOutput - out.get());
  Check(written <= outputSize, "output beyond the size");
  if (!ended) {
    Check(SeekArchive(SeekFrom::Current, 0) == static_cast<std::int64_t>(entrySize) - CompressedLeft,
          "CompressedLeft differs from the bytes read");
    Check(CompressedLeft >= 0, "read past the entry's data");
    Check(written + UncompressedLeft == outputSize, "written and left do not add up");
    Check((RunningCrc ^ 0xFFFFFFFF) == crc32(0, out.get(), static_cast<uInt>(written)), "CRC of the output");
    Check(outcome != DecodeOutcome::Done || written == outputSize, "done short of the size");
    ReleaseAll();  // the archive and the texts
  }
  ResetSharedState();

  const unsigned properties = entry[4];
  if (ended || properties >= 9 * 5 * 5 || entry[2] != 5 || entry[3] != 0) return 0;
  if (properties % 9 + properties / 9 % 5 > 4) return 0;
  Bytes reference;
  const bool whole = LiblzmaWhole(entry, entrySize, endMarker, outputSize, reference);
  const bool done = outcome == DecodeOutcome::Done;
  Check(done == whole, "liblzma and the decoder differ on whether the stream is whole");
  if (done) Check(std::memcmp(reference.data(), out.get(), outputSize) == 0, "output differs from liblzma's");
  return 0;
}
