// The decoders and the CRC-32 as the stub runs them (i686, the stub's compile options) next to
// zlib for i686, timed under Wine on the corpora that the host benchmark caches. Google
// Benchmark is not built for this target, so the timing loop is the small one below; it writes
// its medians in the layout of Google Benchmark's JSON output, so that scripts/bench reads both
// runs alike.
//
// Usage: inflate_bench_win CACHE-FOLDER RESULTS.json [CORPUS,...]

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "corpora.h"
#include "decoders.h"
#include "extract/crc32.h"
#include "inflate/FWSFXInflate19.h"

namespace {

constexpr double MinSeconds = 0.5;  // per repetition, as scripts/bench asks of the host run
constexpr int Repetitions = 3;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::exit(1);
}

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Result {
  std::string Name;
  double BytesPerSecond;
};

// Median over the repetitions of the throughput of work, which handles bytes per call.
Result Time(const std::string& name, std::size_t bytes, const std::function<void()>& work) {
  std::vector<double> rates;
  for (int r = 0; r < Repetitions; ++r) {
    std::size_t calls = 0;
    const double start = Now();
    double elapsed;
    do {
      work();
      ++calls;
      elapsed = Now() - start;
    } while (elapsed < MinSeconds);
    // In floating point: on this 32-bit target the product of calls and bytes passes 4 GB after
    // half a second of any work faster than 8 GB/s.
    rates.push_back(static_cast<double>(calls) * static_cast<double>(bytes) / elapsed);
  }
  std::sort(rates.begin(), rates.end());
  std::printf("%-36s %8.0f MB/s\n", name.c_str(), rates[rates.size() / 2] / 1e6);
  std::fflush(stdout);
  return {name, rates[rates.size() / 2]};
}

FileHandle OpenPacked(const std::string& path) {
  const HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) Fail("cannot open " + path);
  return reinterpret_cast<FileHandle>(f);
}

void WriteResults(const char* path, const std::vector<Result>& results) {
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) Fail(std::string("cannot write ") + path);
  std::fprintf(out, "{\"benchmarks\": [\n");
  for (std::size_t i = 0; i < results.size(); ++i)
    std::fprintf(out, "  {\"run_name\": \"%s\", \"aggregate_name\": \"median\", \"bytes_per_second\": %.1f}%s\n",
                 results[i].Name.c_str(), results[i].BytesPerSecond, i + 1 < results.size() ? "," : "");
  std::fprintf(out, "]}\n");
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) Fail("usage: inflate_bench_win CACHE-FOLDER RESULTS.json [NAME,...]");
  // The corpora to time, and "crc" for the CRC-32, by name separated by commas; all when not given.
  const std::string only = argc == 4 ? "," + std::string(argv[3]) + "," : "";
  BuildCrcTable();
  BuildFixedTables();

  std::vector<Result> results;
  for (const Corpus& c : LoadCorpora(argv[1])) {
    if (!only.empty() && only.find("," + c.Name + ",") == std::string::npos) continue;
    Bytes out(c.Plain.size());
    const FileHandle f = OpenPacked(c.PackedPath);
    std::uint32_t crc = 0;
    if (InflateOurs(f, c, out.data(), crc) != c.Plain.size() || out != c.Plain ||
        crc != ZlibCrc(c.Plain.data(), c.Plain.size()))
      Fail("ours decoded corpus " + c.Name + " wrongly");
    std::fill(out.begin(), out.end(), 0);
    if (InflateZlib(c, out.data()) != c.Plain.size() || out != c.Plain) Fail("zlib decoded corpus " + c.Name + " wrongly");

    const std::string prefix = "inflate/" + c.Name + "/";
    const std::size_t n = c.Plain.size();
    results.push_back(Time(prefix + "ours", n, [&] { InflateOurs(f, c, out.data(), crc); }));
    results.push_back(Time(prefix + "zlib", n, [&] { InflateZlib(c, out.data()); }));
    results.push_back(Time(prefix + "zlib+crc32", n, [&] { ZlibCrc(out.data(), InflateZlib(c, out.data())); }));
    CloseHandle(reinterpret_cast<HANDLE>(f));
    if (c.Lzma.empty()) continue;
    // The same corpus as LZMA, where the host run has made it.
    const FileHandle l = OpenPacked(c.LzmaPath);
    std::fill(out.begin(), out.end(), 0);
    if (LzmaOurs(l, c, out.data(), crc) != n || out != c.Plain || crc != ZlibCrc(c.Plain.data(), n))
      Fail("ours decoded the LZMA corpus " + c.Name + " wrongly");
    results.push_back(Time("lzma/" + c.Name + "/ours", n, [&] { LzmaOurs(l, c, out.data(), crc); }));
    CloseHandle(reinterpret_cast<HANDLE>(l));
  }

  if (only.empty() || only.find(",crc,") != std::string::npos) {
    const Bytes buffer = CrcSample();
    if (OursCrcInPieces(buffer.data(), buffer.size()) != ZlibCrc(buffer.data(), buffer.size()))
      Fail("UpdateCrc disagrees with zlib");
    volatile std::uint32_t sink = 0;
    results.push_back(Time("crc/ours", buffer.size(), [&] { sink = OursCrcInPieces(buffer.data(), buffer.size()); }));
    results.push_back(Time("crc/zlib", buffer.size(), [&] { sink = ZlibCrcInPieces(buffer.data(), buffer.size()); }));
  }

  WriteResults(argv[2], results);
  FreeFixedTables();
  return 0;
}
