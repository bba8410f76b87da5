// Fuzzes Inflate with arbitrary streams, from memory and from the archive file with random
// bounds (layout in inflate_fuzz_input.h). Besides the sanitizers' checks it asserts:
// - a memory source is never read past its end (the source is an exact heap block);
// - the file is never read past CompressedLeft (its position after the call);
// - no more than UncompressedLeft bytes are written (the output is an exact heap block), and
//   the bytes written and the bound left add up;
// - a call that returns has released every block it allocated;
// - when zlib's raw inflate decodes the same bytes to the end with output that fits the bound,
//   Inflate gives the same output and CRC-32, does not end the program, and its outcome is Done
//   exactly when the output fills the bound;
// - when zlib runs out of input before the stream's end, the outcome is not Done.
// Hitting the output bound ends the program through WriteOutput (ProgramEnded on the host):
// an expected outcome.

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "extract/crc32.h"
#include "extract/crypt.h"
#include "host/host_stand_in.h"
#include "inflate/FWSFXInflate19.h"
#include "inflate_fuzz_input.h"
#include "startup/os_access.h"

namespace {

constexpr std::int32_t MaxMemorySource = 65535;
const char* const FuzzPassword = "fuzz";

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// One file for the whole run; each input rewrites it.
int ArchiveFile() {
  static const int fd = memfd_create("inflate-fuzz", 0);
  Check(fd >= 0, "memfd_create");
  return fd;
}

void EncryptInPlace(std::uint8_t* bytes, std::size_t n) {
  InitKeys(FuzzPassword);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t plain = bytes[i];
    bytes[i] = plain ^ DecryptByte();
    UpdateKeys(plain);
  }
}

struct Outcome {
  bool Ended;             // WriteOutput ended the program
  std::size_t Written;    // bytes that reached the output buffer
  DecodeOutcome Decoded;  // what Inflate gave, when it returned
};

// Runs Inflate with the shared state the caller has set and the output buffer given.
Outcome RunInflate(const std::uint8_t* source, std::int32_t sourceSize, std::uint8_t* out) {
  const std::uint64_t bound = UncompressedLeft;
  MemoryOutput = out;
  OutputHandle = InvalidFile;
  RunningCrc = 0xFFFFFFFF;
  // Blocks the decoder keeps, also when the output bound ends the program, are leaks that
  // libFuzzer's leak check reports.
  Outcome o{false, 0, DecodeOutcome::Damaged};
  try {
    o.Decoded = Inflate(source, sourceSize);
  } catch (const ProgramEnded&) {
    o.Ended = true;
  }
  o.Written = static_cast<std::size_t>(MemoryOutput - out);
  Check(o.Written <= bound, "no more output than UncompressedLeft");
  if (!o.Ended) {
    Check(o.Written + UncompressedLeft == bound, "the output written is taken from UncompressedLeft");
  }
  return o;
}

// zlib's verdict on the same input bytes: Z_STREAM_END when it decodes to the end of the stream
// within the bound (its output is then the first `produced` bytes of `out`), Z_BUF_ERROR when
// the input ran out first (*starved set), else another status.
int ZlibInflate(const std::uint8_t* in, std::size_t n, std::size_t bound, const std::uint8_t*& out,
                std::size_t& produced, bool* starved) {
  static std::vector<std::uint8_t> scratch(1);  // grows to the largest bound; never refilled
  if (scratch.size() < bound) scratch.resize(bound);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return Z_MEM_ERROR;
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(n);
  z.next_out = scratch.data();
  z.avail_out = static_cast<uInt>(bound);
  const int status = inflate(&z, Z_FINISH);
  produced = z.total_out;
  *starved = status == Z_BUF_ERROR && z.avail_in == 0 && z.avail_out > 0;
  inflateEnd(&z);
  out = scratch.data();
  return status;
}

void CompareWithZlib(const Outcome& o, const std::uint8_t* out, const std::uint8_t* in, std::size_t n,
                     std::size_t bound) {
  const std::uint8_t* expected;
  std::size_t produced;
  bool starved = false;
  if (ZlibInflate(in, n, bound, expected, produced, &starved) != Z_STREAM_END) {
    if (starved && !o.Ended) Check(o.Decoded != DecodeOutcome::Done, "a stream cut short is not Done");
    return;
  }
  Check(!o.Ended, "a stream that zlib decodes within the bound does not end the program");
  Check((o.Decoded == DecodeOutcome::Done) == (produced == bound), "Done exactly when the output fills the bound");
  Check(o.Written == produced, "the output is as long as zlib's");
  Check(std::equal(expected, expected + produced, out), "the output equals zlib's");
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, expected, static_cast<uInt>(produced)));
  Check((RunningCrc ^ 0xFFFFFFFF) == crc, "RunningCrc is the CRC-32 of the output");
}

void FuzzMemorySource(const InflateFuzzHeader& h, const std::uint8_t* stream, std::size_t n) {
  const std::int32_t size = static_cast<std::int32_t>(n < MaxMemorySource ? n : MaxMemorySource);
  if (size == 0) return;  // a size of 0 selects the file source
  const std::unique_ptr<std::uint8_t[]> source(new std::uint8_t[size]);
  std::memcpy(source.get(), stream, static_cast<std::size_t>(size));
  const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[h.OutputLimit]);
  CompressedLeft = size;
  UncompressedLeft = h.OutputLimit;
  const Outcome o = RunInflate(source.get(), size, out.get());
  if (!o.Ended) Check(CompressedLeft >= 0 && CompressedLeft <= size, "CompressedLeft stays within the source");
  CompareWithZlib(o, out.get(), source.get(), static_cast<std::size_t>(size), h.OutputLimit);
}

void FuzzFileSource(const InflateFuzzHeader& h, const std::uint8_t* bytes, std::size_t n) {
  const std::size_t start = h.FileOffset < n ? h.FileOffset : n;
  std::vector<std::uint8_t> file(bytes, bytes + n);
  if (h.Encrypted) EncryptInPlace(file.data() + start, n - start);
  const int fd = ArchiveFile();
  Check(ftruncate(fd, 0) == 0 && pwrite(fd, file.data(), n, 0) == static_cast<ssize_t>(n), "write the file");
  Check(lseek(fd, static_cast<off_t>(start), SEEK_SET) == static_cast<off_t>(start), "seek the file");
  ArchiveHandle = dup(fd);  // ending the program closes ArchiveHandle; the run keeps fd
  Check(ArchiveHandle >= 0, "dup");
  if (h.Encrypted) {
    InitKeys(FuzzPassword);
    CurrentEntry.Flags = EntryEncrypted;
  }

  const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[h.OutputLimit]);
  CompressedLeft = h.CompressedLimit;
  UncompressedLeft = h.OutputLimit;
  const Outcome o = RunInflate(nullptr, 0, out.get());
  const off_t read = lseek(fd, 0, SEEK_CUR) - static_cast<off_t>(start);
  Check(read >= 0 && read <= static_cast<off_t>(h.CompressedLimit), "the file is not read past CompressedLeft");
  if (!o.Ended) {
    const std::int64_t taken = static_cast<std::int64_t>(h.CompressedLimit) - CompressedLeft;
    // At the end of the file the byte reader sets CompressedLeft to 0; before it, every byte
    // taken from CompressedLeft was read.
    Check(CompressedLeft >= 0 && taken >= 0 && (CompressedLeft == 0 || taken <= read),
          "CompressedLeft counts bytes that were read");
    CloseFileHandle(ArchiveHandle);
  }
  const std::size_t allowed = std::min<std::size_t>(h.CompressedLimit, n - start);
  CompareWithZlib(o, out.get(), bytes + start, allowed, h.OutputLimit);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BuildCrcTable();
  BuildFixedTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < InflateFuzzHeaderSize) return 0;
  ResetSharedState();
  ResetStandIn();
  const InflateFuzzHeader h = ParseInflateFuzzHeader(data);
  const std::uint8_t* const stream = data + InflateFuzzHeaderSize;
  const std::size_t n = size - InflateFuzzHeaderSize;
  if (h.FileSource) {
    FuzzFileSource(h, stream, n);
  } else {
    FuzzMemorySource(h, stream, n);
  }
  return 0;
}
