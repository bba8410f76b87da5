// Writes the seed corpus of the inflate fuzzer into a folder: valid raw deflate streams from
// zlib at several levels and strategies, each as a memory source, a file source behind a few
// leading bytes and an encrypted file source, with the exact bounds.

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "inflate_fuzz_input.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// Plain inputs: words (matches near and far, over the 32 KB window), random bytes (stored
// blocks, more than one input buffer), one repeated byte (distance-1 matches) and a short text.
std::vector<Bytes> Plains() {
  std::mt19937 rng(19);
  std::string words;
  while (words.size() < 80000) words += "word" + std::to_string(rng() % 500) + (rng() % 9 ? " " : "\n");
  Bytes random(40000);
  for (auto& b : random) b = static_cast<std::uint8_t>(rng());
  const std::string text = "A short line of text, a short line of text.\n";
  return {Bytes(words.begin(), words.end()), random, Bytes(70000, 'a'), Bytes(text.begin(), text.end())};
}

Bytes RawDeflate(const Bytes& plain, int level, int strategy) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
  Bytes packed(deflateBound(&z, plain.size()));
  z.next_in = const_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  return packed;
}

void WriteSeed(const std::string& path, const InflateFuzzHeader& h, const Bytes& prefix, const Bytes& stream) {
  Bytes seed(InflateFuzzHeaderSize);
  WriteInflateFuzzHeader(h, seed.data());
  seed.insert(seed.end(), prefix.begin(), prefix.end());
  seed.insert(seed.end(), stream.begin(), stream.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(seed.data()),
                                              static_cast<std::streamsize>(seed.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_inflate_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  const struct { int Level, Strategy; } settings[] = {
      {0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY},
      {6, Z_FILTERED},         {6, Z_HUFFMAN_ONLY},     {6, Z_RLE},             {6, Z_FIXED}};
  const Bytes prefix = {'P', 'K', 0};
  int count = 0;
  for (const Bytes& plain : Plains()) {
    for (const auto& s : settings) {
      const Bytes stream = RawDeflate(plain, s.Level, s.Strategy);
      const auto packed = static_cast<std::uint32_t>(stream.size());
      const auto size = static_cast<std::uint32_t>(plain.size());
      const std::string base = dir + "/seed" + std::to_string(count++);
      if (stream.size() <= 65535) WriteSeed(base + "-memory", {false, false, 0, size, 0}, {}, stream);
      WriteSeed(base + "-file", {true, false, packed, size, 3}, prefix, stream);
      WriteSeed(base + "-encrypted", {true, true, packed, size, 3}, prefix, stream);
    }
  }
  return 0;
}
