/*
 * Builds the benchmark's input data and keeps it in a cache folder, so that later runs decode the
 * same bytes. LoadCorpora first gets three plain buffers, from the cache or from system files and
 * a pseudo-random generator, then packs them into five deflate corpora and gives the first three
 * an LZMA form as well. A cached file is found by its name alone and used as it is, so a change to
 * a size, level or generator takes effect only once the old files are deleted.
 */
#include "corpora.h"

#include <zlib.h>
#ifndef _WIN32
#include <lzma.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t CorpusSize = 30u << 20;
constexpr std::size_t BinaryFileCap = 1u << 20;  // at most this much of one file, for variety

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::exit(1);
}

// A file that cannot be opened gives an empty result, not an error, so MakeText and MakeBinary
// pass over files this user may not read.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + path.string());
}

// The regular files below a folder, recursively, in a stable order.
std::vector<fs::path> FilesBelow(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error_code overloads a missing folder gives the end iterator instead of an exception,
  // and so an empty list.
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // is_regular_file follows links, so links need their own test; without it a file could enter
    // the corpus once for each name it has.
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
  }
  // Directory iteration has no specified order; sorting makes the corpus depend on the files
  // alone.
  std::sort(files.begin(), files.end());
  return files;
}

// The limit counts the bytes taken from this one source, not the size that the target reaches.
void Append(Bytes& to, const Bytes& from, std::size_t limit) {
  to.insert(to.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(std::min(limit, from.size())));
}

Bytes GunzipFile(const fs::path& path) {
  Bytes out;
  gzFile f = gzopen(path.string().c_str(), "rb");
  if (f == nullptr) return out;
  Bytes piece(65536);  // on the heap: the stub's build options allow no frame over 4,000 bytes
  int got;
  // Both the end of the data (0) and a read error (negative) stop the loop; what was unpacked
  // until then is kept.
  while ((got = gzread(f, piece.data(), static_cast<unsigned>(piece.size()))) > 0)
    out.insert(out.end(), piece.begin(), piece.begin() + got);
  gzclose(f);
  return out;
}

// Licences, copyright notes, man pages and the word list; when they are not enough, their lines
// again in a shuffled order, until the corpus is full.
Bytes MakeText() {
  Bytes text;
  for (const char* dir : {"/usr/share/common-licenses", "/usr/share/dict"})
    for (const auto& f : FilesBelow(dir)) Append(text, ReadFile(f), CorpusSize);
  for (const auto& f : FilesBelow("/usr/share/doc")) {
    if (f.filename() == "copyright") Append(text, ReadFile(f), CorpusSize);
  }
  for (const auto& f : FilesBelow("/usr/share/man")) {
    if (text.size() >= CorpusSize) break;
    if (f.extension() == ".gz") Append(text, GunzipFile(f), CorpusSize);
  }
  if (text.empty()) Fail("no text files found for the text corpus");

  // Offsets stay valid when the growing text is reallocated, as iterators would not. "ab\ncd"
  // gives (0, 3) and (3, 2): a last line without a newline ends at the end of the text.
  std::vector<std::pair<std::size_t, std::size_t>> lines;  // offset, length with the newline
  for (std::size_t at = 0; at < text.size();) {
    auto nl = std::find(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), '\n');
    const std::size_t end = nl == text.end() ? text.size() : static_cast<std::size_t>(nl - text.begin()) + 1;
    lines.emplace_back(at, end - at);
    at = end;
  }
  std::mt19937 rng(19);
  while (text.size() < CorpusSize) {
    std::shuffle(lines.begin(), lines.end(), rng);
    for (const auto& [at, length] : lines) {
      if (text.size() >= CorpusSize) break;
      text.insert(text.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                  text.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
  }
  // Whole files and whole lines are appended, so the text can run past the limit and is cut here.
  text.resize(CorpusSize);
  return text;
}

// Programs and libraries, half from /usr/bin and half from /usr/lib.
Bytes MakeBinary() {
  Bytes bin;
  for (const char* dir : {"/usr/bin", "/usr/lib"}) {
    // The stop is counted from the size reached so far: if /usr/bin gives only 4 MB, /usr/lib
    // still adds at most 15 MB, up to 19 MB in all.
    const std::size_t stop = bin.size() + CorpusSize / 2;
    for (const auto& f : FilesBelow(dir)) {
      if (bin.size() >= stop) break;
      Append(bin, ReadFile(f), std::min(BinaryFileCap, stop - bin.size()));
    }
  }
  // Anything from 15 MB up is accepted, so this corpus can be shorter than CorpusSize; users must
  // go by Plain.size().
  if (bin.size() < CorpusSize / 2) Fail("not enough files in /usr/bin and /usr/lib for the binary corpus");
  return bin;
}

Bytes MakeRandom() {
  Bytes bytes(CorpusSize);
  std::mt19937_64 rng(19);
  // CorpusSize is a multiple of 8, so the loop fills the buffer to its last byte.
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t v = rng();
    std::copy_n(reinterpret_cast<const std::uint8_t*>(&v), 8, bytes.data() + i);
  }
  return bytes;
}

Bytes RawDeflate(const Bytes& plain, int level) {
  z_stream z{};
  // Negative window bits select raw deflate with a 32 KB window, which InflateZlib's -15 must
  // match.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) Fail("deflateInit2 failed");
  // deflateBound needs the initialised stream, and its room lets the single Z_FINISH call below
  // reach the end of the stream.
  Bytes packed(deflateBound(&z, plain.size()));
  z.next_in = const_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) Fail("deflate did not finish");
  packed.resize(z.total_out);
  deflateEnd(&z);
  return packed;
}

// A plain corpus from the cache, or made and cached.
Bytes CachedPlain(const fs::path& path, Bytes (*make)()) {
  if (fs::exists(path)) return ReadFile(path);
  Bytes plain = make();
  WriteFile(path, plain);
  return plain;
}

Corpus Packed(const fs::path& dir, const std::string& name, const Bytes& plain, int level) {
  Corpus c{name, plain, {}, (dir / (name + ".deflate")).string(), {}, {}};
  if (fs::exists(c.PackedPath)) {
    c.Packed = ReadFile(c.PackedPath);
  } else {
    c.Packed = RawDeflate(plain, level);
    WriteFile(c.PackedPath, c.Packed);
  }
  return c;
}

#ifndef _WIN32
// The data as a zip entry stores LZMA: version, properties size, properties, then liblzma's raw
// LZMA1 stream with the end marker.
Bytes ZipLzma(const Bytes& plain, std::uint32_t preset) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, preset)) Fail("no liblzma preset " + std::to_string(preset));
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  // Bytes 2 and 3 are the properties size, 5, low byte first; the five zeros are the place that
  // lzma_properties_encode fills from offset 4.
  Bytes zip = {0x1A, 0x02, 0x05, 0x00, 0, 0, 0, 0, 0};
  if (lzma_properties_encode(filters, zip.data() + 4) != LZMA_OK) Fail("lzma_properties_encode failed");
  // Room for data that does not shrink: 31,457,280 plain bytes get 47,190,016. Only the size bytes
  // written are copied behind the header.
  Bytes stream(plain.size() + plain.size() / 2 + 4096);
  std::size_t size = 0;
  if (lzma_raw_buffer_encode(filters, nullptr, plain.data(), plain.size(), stream.data(), &size, stream.size()) !=
      LZMA_OK)
    Fail("liblzma did not encode");
  zip.insert(zip.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
  return zip;
}
#endif

// LzmaPath is set in either case, so an empty Lzma, not an empty path, tells callers that there is
// no LZMA form. The Windows build can only read the file, which leaves preset unused there.
void AddLzma(const fs::path& dir, Corpus& c, [[maybe_unused]] std::uint32_t preset) {
  c.LzmaPath = (dir / (c.Name + ".lzma")).string();
  if (fs::exists(c.LzmaPath)) {
    c.Lzma = ReadFile(c.LzmaPath);
    return;
  }
#ifndef _WIN32
  c.Lzma = ZipLzma(c.Plain, preset);
  WriteFile(c.LzmaPath, c.Lzma);
#endif
}

}  // namespace

std::vector<Corpus> LoadCorpora(const std::string& cacheDir) {
  const fs::path dir(cacheDir);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) Fail("cannot create " + cacheDir);
  const Bytes text = CachedPlain(dir / "text.raw", MakeText);
  const Bytes binary = CachedPlain(dir / "binary.raw", MakeBinary);
  const Bytes random = CachedPlain(dir / "incompressible.raw", MakeRandom);
  std::vector<Corpus> corpora;
  corpora.push_back(Packed(dir, "text", text, 6));
  corpora.push_back(Packed(dir, "binary", binary, 6));
  corpora.push_back(Packed(dir, "level9", text, 9));
  corpora.push_back(Packed(dir, "incompressible", random, 6));  // stored blocks, as deflate gives up
  corpora.push_back(Packed(dir, "stored", text, 0));
  // These go by position: 0 is "text", 1 "binary" and 2 "level9", so the order of the pushes above
  // matters.
  AddLzma(dir, corpora[0], 6);
  AddLzma(dir, corpora[1], 6);
  AddLzma(dir, corpora[2], 9);
  return corpora;
}

Bytes CrcSample() {
  Bytes bytes(16u << 20);
  std::mt19937 rng(19);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}
