// Throughput of the project's decoder and CRC-32 next to zlib's and libdeflate's, on the same
// data in one run. Every decoder's output is checked against the plain corpus before timing.

#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corpora.h"
#include "decoders.h"
#include "extract/crc32.h"
#include "host/host_stand_in.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/os_access.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::exit(1);
}

// Returns a handle that the caller closes with CloseFileHandle. A failed open ends the program, so
// callers need not test for InvalidFile.
FileHandle OpenPacked(const Corpus& c) {
  const FileHandle f = OpenHostFile(c.PackedPath);
  if (f == InvalidFile) Fail("cannot open " + c.PackedPath);
  return f;
}

// libdeflate's whole-buffer decompressor; the decompressor object is made once.
std::size_t InflateLibdeflate(const Corpus& c, std::uint8_t* out) {
  // VerifyDecoders makes the first call, so this allocation falls outside the timed loops.
  static libdeflate_decompressor* const d = libdeflate_alloc_decompressor();
  std::size_t produced = 0;
  const libdeflate_result r =
      libdeflate_deflate_decompress(d, c.Packed.data(), c.Packed.size(), out, c.Plain.size(), &produced);
  return r == LIBDEFLATE_SUCCESS ? produced : 0;
}

// The size is compared first, so memcmp runs only when produced equals the plain size, which is
// also the size of out. A decoder that reports failure as 0 bytes is caught by the same test.
void Expect(const Corpus& c, const char* decoder, std::size_t produced, const Bytes& out) {
  if (produced != c.Plain.size() || std::memcmp(out.data(), c.Plain.data(), produced) != 0)
    Fail(std::string(decoder) + " decoded corpus " + c.Name + " wrongly");
}

void VerifyDecoders(const Corpus& c) {
  Bytes out(c.Plain.size());
  std::uint32_t crc = 0;
  const FileHandle f = OpenPacked(c);
  try {
    Expect(c, "ours", InflateOurs(f, c, out.data(), crc), out);
  } catch (const ProgramEnded&) {
    // The decoder can end the program by throwing ProgramEnded; caught here, it becomes a failure
    // that names the corpus.
    Fail("ours ended the program on corpus " + c.Name);
  }
  CloseFileHandle(f);
  if (crc != ZlibCrc(c.Plain.data(), c.Plain.size())) Fail("ours computed a wrong CRC on corpus " + c.Name);
  // The buffer is cleared before each further decoder, so that one which reports the right size
  // but writes nothing cannot pass on its predecessor's output.
  std::fill(out.begin(), out.end(), 0);
  Expect(c, "zlib", InflateZlib(c, out.data()), out);
  std::fill(out.begin(), out.end(), 0);
  Expect(c, "libdeflate", InflateLibdeflate(c, out.data()), out);
}

// Call this after the timing loop, when iterations() holds the final count. The library divides
// the total by the measured time: 10 iterations over 31,457,280 plain bytes are reported as
// 314,572,800 bytes. The plain size is used for every decoder, so their rates compare directly.
void Report(benchmark::State& state, std::size_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
}

void BenchOurs(benchmark::State& state, const Corpus& c) {
  Bytes out(c.Plain.size());
  const FileHandle f = OpenPacked(c);
  std::uint32_t crc = 0;
  // One handle serves all iterations because InflateOurs seeks back to offset 0 on each call. The
  // seek and the file reads are therefore part of the time, while zlib and libdeflate take their
  // input from memory.
  for (auto _ : state) benchmark::DoNotOptimize(InflateOurs(f, c, out.data(), crc));
  CloseFileHandle(f);
  Report(state, c.Plain.size());
}

void BenchZlib(benchmark::State& state, const Corpus& c) {
  Bytes out(c.Plain.size());
  for (auto _ : state) benchmark::DoNotOptimize(InflateZlib(c, out.data()));
  Report(state, c.Plain.size());
}

// zlib's inflate followed by its crc32 over the output: the work that Inflate does.
void BenchZlibCrc(benchmark::State& state, const Corpus& c) {
  Bytes out(c.Plain.size());
  for (auto _ : state) {
    const std::size_t n = InflateZlib(c, out.data());
    benchmark::DoNotOptimize(ZlibCrc(out.data(), n));
  }
  Report(state, c.Plain.size());
}

void BenchLibdeflate(benchmark::State& state, const Corpus& c) {
  Bytes out(c.Plain.size());
  for (auto _ : state) benchmark::DoNotOptimize(InflateLibdeflate(c, out.data()));
  Report(state, c.Plain.size());
}

void BenchCrcOurs(benchmark::State& state, const Bytes& buffer) {
  for (auto _ : state) benchmark::DoNotOptimize(OursCrcInPieces(buffer.data(), buffer.size()));
  Report(state, buffer.size());
}

void BenchCrcZlib(benchmark::State& state, const Bytes& buffer) {
  for (auto _ : state) benchmark::DoNotOptimize(ZlibCrcInPieces(buffer.data(), buffer.size()));
  Report(state, buffer.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The tables must be ready before VerifyDecoders first runs the project's decoder, and the fixed
  // ones are freed only after the last benchmark.
  BuildCrcTable();
  BuildFixedTables();

  // The registered benchmarks hold references into this vector, so it has to stay alive and
  // unchanged until RunSpecifiedBenchmarks returns.
  const std::vector<Corpus> corpora = LoadCorpora(FWSFX_BENCH_DATA_DIR);
  for (const Corpus& c : corpora) {
    VerifyDecoders(c);
    const std::string prefix = "inflate/" + c.Name + "/";
    // RegisterBenchmark keeps its own copy of the extra arguments; std::cref makes that a
    // reference instead of a copy of the whole corpus.
    benchmark::RegisterBenchmark((prefix + "ours").c_str(), BenchOurs, std::cref(c));
    benchmark::RegisterBenchmark((prefix + "zlib").c_str(), BenchZlib, std::cref(c));
    benchmark::RegisterBenchmark((prefix + "zlib+crc32").c_str(), BenchZlibCrc, std::cref(c));
    benchmark::RegisterBenchmark((prefix + "libdeflate").c_str(), BenchLibdeflate, std::cref(c));
  }

  const Bytes crcBuffer = CrcSample();
  // UpdateCrc works on the unfinished value: it starts from all ones and the result is inverted
  // before it is compared with zlib's finished CRC.
  std::uint32_t ours = 0xFFFFFFFF;
  UpdateCrc(crcBuffer.data(), static_cast<std::int32_t>(crcBuffer.size()), ours);
  if ((ours ^ 0xFFFFFFFF) != ZlibCrc(crcBuffer.data(), crcBuffer.size())) Fail("UpdateCrc disagrees with zlib");
  benchmark::RegisterBenchmark("crc/ours", BenchCrcOurs, std::cref(crcBuffer));
  benchmark::RegisterBenchmark("crc/zlib", BenchCrcZlib, std::cref(crcBuffer));

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FreeFixedTables();
  return 0;
}
