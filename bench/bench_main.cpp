// Throughput of the project's decoder and CRC-32 next to zlib's and libdeflate's, on the same
// data in one run. Every decoder's output is checked against the plain corpus before timing.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <lzma.h>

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

// The caller owns the handle and closes it with CloseFileHandle; a failed open ends the program,
// so callers need not test the result.
FileHandle OpenPacked(const std::string& path) {
  const FileHandle f = OpenHostFile(path);
  if (f == InvalidFile) Fail("cannot open " + path);
  return f;
}

// liblzma's raw decoder on the stream behind the zip's LZMA header, as the entry's properties
// say, with the end marker; the whole buffer in one call.
std::size_t DecodeLiblzma(const Corpus& c, std::uint8_t* out) {
  lzma_filter filter = {LZMA_FILTER_LZMA1, nullptr};
  // The zip header holds 2 bytes of version, 2 of properties size and 5 of properties, so the
  // properties start at offset 4 and the stream at 4 + 5 = 9, where in begins. The call allocates
  // filter.options.
  if (lzma_properties_decode(&filter, nullptr, c.Lzma.data() + 4, 5) != LZMA_OK) return 0;
  lzma_filter filters[2] = {filter, {LZMA_VLI_UNKNOWN, nullptr}};
  std::size_t in = 9;
  std::size_t produced = 0;
  const lzma_ret r =
      lzma_raw_buffer_decode(filters, nullptr, c.Lzma.data(), &in, c.Lzma.size(), out, &produced, c.Plain.size());
  // The null allocator passed above makes liblzma take the options from malloc, so free is the
  // matching release.
  free(filter.options);
  return r == LZMA_OK ? produced : 0;
}

// libdeflate's whole-buffer decompressor; the decompressor object is made once.
std::size_t InflateLibdeflate(const Corpus& c, std::uint8_t* out) {
  // VerifyDecoders makes the first call, so the allocation falls outside the timed loops; the
  // object then lives until the process ends.
  static libdeflate_decompressor* const d = libdeflate_alloc_decompressor();
  std::size_t produced = 0;
  // With &produced passed, libdeflate also accepts a stream that ends before the buffer is full
  // and reports the shorter length, which Expect then rejects.
  const libdeflate_result r =
      libdeflate_deflate_decompress(d, c.Packed.data(), c.Packed.size(), out, c.Plain.size(), &produced);
  return r == LIBDEFLATE_SUCCESS ? produced : 0;
}

// The size is compared first, so memcmp reads only bytes that both buffers hold. A decoder's 0 for
// failure is caught by the same test when the corpus is not empty.
void Expect(const Corpus& c, const char* decoder, std::size_t produced, const Bytes& out) {
  if (produced != c.Plain.size() || std::memcmp(out.data(), c.Plain.data(), produced) != 0)
    Fail(std::string(decoder) + " decoded corpus " + c.Name + " wrongly");
}

using OursDecoder = std::size_t (*)(FileHandle, const Corpus&, std::uint8_t*, std::uint32_t&);

// One of the project's decoders on the corpus from the file: the plain bytes and their CRC-32.
void VerifyOurs(const Corpus& c, const char* decoder, OursDecoder decode, const std::string& path, Bytes& out) {
  std::uint32_t crc = 0;
  const FileHandle f = OpenPacked(path);
  try {
    Expect(c, decoder, decode(f, c, out.data(), crc), out);
  } catch (const ProgramEnded&) {
    Fail(std::string(decoder) + " ended the program on corpus " + c.Name);
  }
  CloseFileHandle(f);
  // The reference is taken over the plain corpus, which Expect has just found equal to the output.
  if (crc != ZlibCrc(c.Plain.data(), c.Plain.size()))
    Fail(std::string(decoder) + " computed a wrong CRC on corpus " + c.Name);
  // The buffer is shared with the next decoder, which must not pass the comparison on bytes left
  // by this one.
  std::fill(out.begin(), out.end(), 0);
}

void VerifyDecoders(const Corpus& c) {
  Bytes out(c.Plain.size());
  VerifyOurs(c, "ours", InflateOurs, c.PackedPath, out);
  Expect(c, "zlib", InflateZlib(c, out.data()), out);
  std::fill(out.begin(), out.end(), 0);
  Expect(c, "libdeflate", InflateLibdeflate(c, out.data()), out);
}

void VerifyLzma(const Corpus& c) {
  Bytes out(c.Plain.size());
  VerifyOurs(c, "ours (LZMA)", LzmaOurs, c.LzmaPath, out);
  Expect(c, "liblzma", DecodeLiblzma(c, out.data()), out);
}

void Report(benchmark::State& state, std::size_t bytesPerIteration) {
  // Google Benchmark wants the total and divides by the time itself: 10 iterations over 31,457,280
  // bytes are passed as 314,572,800.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
}

// One of the project's decoders from the corpus's file.
void BenchOursOn(benchmark::State& state, const Corpus& c, OursDecoder decode, const std::string& path) {
  Bytes out(c.Plain.size());
  const FileHandle f = OpenPacked(path);
  std::uint32_t crc = 0;
  // One open file serves all iterations, because InflateOurs and LzmaOurs both seek to offset 0
  // and reset the stream state first. Opening and allocating stay outside the timing, but reading
  // the file is inside it, whereas the library decoders work from memory.
  for (auto _ : state) benchmark::DoNotOptimize(decode(f, c, out.data(), crc));
  CloseFileHandle(f);
  Report(state, c.Plain.size());
}

void BenchOurs(benchmark::State& state, const Corpus& c) { BenchOursOn(state, c, InflateOurs, c.PackedPath); }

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

void BenchLzmaOurs(benchmark::State& state, const Corpus& c) { BenchOursOn(state, c, LzmaOurs, c.LzmaPath); }

void BenchLiblzma(benchmark::State& state, const Corpus& c) {
  Bytes out(c.Plain.size());
  for (auto _ : state) benchmark::DoNotOptimize(DecodeLiblzma(c, out.data()));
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
  // Both tables are built before the first decode, which is already in the verification below, and
  // FreeFixedTables comes after the last benchmark.
  BuildCrcTable();
  BuildFixedTables();

  // The registered benchmarks keep references to these elements through std::cref, so the vector
  // must stay in place and unchanged until RunSpecifiedBenchmarks returns.
  const std::vector<Corpus> corpora = LoadCorpora(FWSFX_BENCH_DATA_DIR);
  for (const Corpus& c : corpora) {
    VerifyDecoders(c);
    const std::string prefix = "inflate/" + c.Name + "/";
    benchmark::RegisterBenchmark((prefix + "ours").c_str(), BenchOurs, std::cref(c));
    benchmark::RegisterBenchmark((prefix + "zlib").c_str(), BenchZlib, std::cref(c));
    benchmark::RegisterBenchmark((prefix + "zlib+crc32").c_str(), BenchZlibCrc, std::cref(c));
    benchmark::RegisterBenchmark((prefix + "libdeflate").c_str(), BenchLibdeflate, std::cref(c));
  }
  for (const Corpus& c : corpora) {
    if (c.Lzma.empty()) continue;
    VerifyLzma(c);
    const std::string prefix = "lzma/" + c.Name + "/";
    benchmark::RegisterBenchmark((prefix + "ours").c_str(), BenchLzmaOurs, std::cref(c));
    benchmark::RegisterBenchmark((prefix + "liblzma").c_str(), BenchLiblzma, std::cref(c));
  }

  const Bytes crcBuffer = CrcSample();
  // UpdateCrc works on the unfinished value: it starts with all bits set and is inverted at the
  // end to compare with zlib's finished one. This check feeds the 16 MB in one call, while the
  // timed functions feed pieces.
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
