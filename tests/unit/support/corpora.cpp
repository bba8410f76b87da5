/*
 * Produces sample bytes from a seeded generator. MakeCorpus picks one of three fillers, each of
 * which appends whole words, records or runs until the wanted size is reached or passed, and then
 * cuts the result to the exact size.
 */
#include "support/corpora.h"

#include <random>

namespace {
const char* const Words[] = {"the",   "archive", "extract", "folder",  "window", "deflate",
                             "entry", "header",  "of",      "and",     "to",     "password",
                             "file",  "volume",  "a",       "message", "setup",  "run"};

void AppendText(Bytes& out, std::mt19937& rng, std::size_t size) {
  while (out.size() < size) {
    const char* word = Words[rng() % (sizeof Words / sizeof Words[0])];
    out.insert(out.end(), word, word + std::char_traits<char>::length(word));
    // Of 16 draws one ends the word with a newline, one with a comma and the rest with a space;
    // draw 2 adds a number behind that space.
    const unsigned r = rng() % 16;
    out.push_back(r == 0 ? '\n' : r == 1 ? ',' : ' ');
    if (r == 2) {  // now and then a number
      for (char c : std::to_string(rng() % 100000)) out.push_back(static_cast<std::uint8_t>(c));
      out.push_back(' ');
    }
  }
}

// Fixed-size records with a counter, a few random fields and skewed random bytes.
void AppendBinary(Bytes& out, std::mt19937& rng, std::size_t size) {
  std::uint32_t counter = 0;
  while (out.size() < size) {
    ++counter;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(counter >> (8 * i)));
    const unsigned fields = rng() % 24;
    for (unsigned i = 0; i < fields; ++i) {
      const std::uint32_t r = rng();
      // Bit 8 decides the skew: when it is set only the low four bits stay. So 0x1A7 gives 0x07,
      // while 0x0A7 gives 0xA7.
      out.push_back(static_cast<std::uint8_t>((r & 0x100) ? r & 0x0F : r));
    }
    out.push_back(0);
    out.push_back(0xFF);
  }
}

void AppendRuns(Bytes& out, std::mt19937& rng, std::size_t size) {
  while (out.size() < size) {
    // One run in four takes a random byte value, the others 'A', 'B' or 'C', so neighbouring runs
    // often share their value.
    const std::uint8_t value = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : 'A' + rng() % 3);
    const std::size_t run = 1 + rng() % (rng() % 8 == 0 ? 5000 : 300);
    out.insert(out.end(), run, value);
  }
}
}  // namespace

Bytes MakeCorpus(Corpus kind, std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out;
  // The spare room covers the overshoot of the last piece, which is largest for a run of 5000
  // bytes begun one byte short of size.
  out.reserve(size + 6000);
  switch (kind) {
    case Corpus::Text: AppendText(out, rng, size); break;
    case Corpus::Binary: AppendBinary(out, rng, size); break;
    case Corpus::Runs: AppendRuns(out, rng, size); break;
  }
  out.resize(size);
  return out;
}

std::string CorpusName(Corpus kind) {
  switch (kind) {
    case Corpus::Text: return "Text";
    case Corpus::Binary: return "Binary";
    case Corpus::Runs: return "Runs";
  }
  return "";
}
