#include "zip/entry_packing.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/failure.h"

namespace {
constexpr std::size_t StreamChunk = 1 << 20;

struct FileCloser {
  int Descriptor;
  ~FileCloser() { if (Descriptor >= 0) ::close(Descriptor); }
};

int OpenSource(const SourceItem& item) {
  const int descriptor = ::open(item.Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw InputError("cannot open " + item.Path + ": " + std::strerror(errno));
  return descriptor;
}

// Reads up to size bytes; fewer only at the end of the file.
std::size_t ReadUpTo(int descriptor, std::uint8_t* into, std::size_t size, const std::string& path) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(descriptor, into + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw InputError("cannot read " + path + ": " + std::strerror(errno));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void WriteAll(int descriptor, const std::uint8_t* bytes, std::size_t size, const std::string& what) {
  while (size > 0) {
    const ssize_t wrote = ::write(descriptor, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw InputError("cannot write " + what + ": " + std::strerror(errno));
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
}

void SizeChanged(const SourceItem& item) {
  throw InputError(item.Path + " changed its size while it was read");
}

// Each thread keeps one compressor per level.
libdeflate_compressor* CompressorFor(int level) {
  struct Compressors {
    libdeflate_compressor* ByLevel[10] = {};
    ~Compressors() { for (auto* c : ByLevel) if (c) libdeflate_free_compressor(c); }
  };
  thread_local Compressors compressors;
  auto*& compressor = compressors.ByLevel[level];
  if (!compressor) compressor = libdeflate_alloc_compressor(level);
  if (!compressor) throw std::bad_alloc();
  return compressor;
}

PackedData PackInMemory(const SourceItem& item, int level) {
  PackedData packed;
  FileCloser file{OpenSource(item)};
  Bytes data(static_cast<std::size_t>(item.Size) + 1);
  const std::size_t got = ReadUpTo(file.Descriptor, data.data(), data.size(), item.Path);
  if (got != item.Size) SizeChanged(item);
  data.resize(got);
  packed.UncompressedSize = got;
  packed.Crc32 = static_cast<std::uint32_t>(libdeflate_crc32(0, data.data(), data.size()));
  if (level > 0 && !data.empty()) {
    libdeflate_compressor* compressor = CompressorFor(level);
    Bytes deflated(got);  // anything that does not fit does not shrink
    const std::size_t size = libdeflate_deflate_compress(compressor, data.data(), got, deflated.data(), got - 1);
    if (size != 0) {
      deflated.resize(size);
      packed.Method = 8;
      packed.CompressedSize = size;
      packed.Data = std::move(deflated);
      return packed;
    }
  }
  packed.CompressedSize = got;
  packed.Data = std::move(data);
  return packed;
}

// An unnamed file in the folder, gone when closed.
int SpillFile(const std::string& folder) {
  std::string name = (folder.empty() ? std::string(".") : folder) + "/.sfxpack-spill-XXXXXX";
  const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) throw InputError("cannot create a temporary file in " + folder + ": " + std::strerror(errno));
  ::unlink(name.c_str());
  return descriptor;
}

PackedData PackStreamed(const SourceItem& item, int level, const std::string& spillFolder) {
  PackedData packed;
  FileCloser source{OpenSource(item)};
  FileCloser spill{SpillFile(spillFolder)};
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, deflateEnd);
  Bytes input(StreamChunk), output(StreamChunk);
  std::uint64_t total = 0, compressed = 0;
  std::uint32_t crc = 0;
  for (bool last = false; !last;) {
    const std::size_t got = ReadUpTo(source.Descriptor, input.data(), input.size(), item.Path);
    last = got < input.size();
    total += got;
    crc = static_cast<std::uint32_t>(libdeflate_crc32(crc, input.data(), got));
    if (level == 0) continue;
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(got);
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      const std::size_t made = output.size() - stream.avail_out;
      WriteAll(spill.Descriptor, output.data(), made, "a temporary file in " + spillFolder);
      compressed += made;
    } while (stream.avail_out == 0);
  }
  if (total != item.Size) SizeChanged(item);
  packed.UncompressedSize = total;
  packed.Crc32 = crc;
  if (level > 0 && compressed < total) {
    packed.Method = 8;
    packed.CompressedSize = compressed;
    std::swap(packed.Descriptor, spill.Descriptor);
  } else {
    packed.CompressedSize = total;
    std::swap(packed.Descriptor, source.Descriptor);
  }
  if (::lseek(packed.Descriptor, 0, SEEK_SET) != 0) throw InputError("cannot read back " + item.Path);
  return packed;
}
}  // namespace

PackedData::PackedData(PackedData&& other) noexcept { *this = std::move(other); }

PackedData& PackedData::operator=(PackedData&& other) noexcept {
  std::swap(Method, other.Method);
  std::swap(Crc32, other.Crc32);
  std::swap(UncompressedSize, other.UncompressedSize);
  std::swap(CompressedSize, other.CompressedSize);
  std::swap(Data, other.Data);
  std::swap(Descriptor, other.Descriptor);
  return *this;
}

PackedData::~PackedData() {
  if (Descriptor >= 0) ::close(Descriptor);
}

PackedData PackFile(const SourceItem& item, int level, const std::string& spillFolder) {
  if (item.Folder) return {};
  if (item.Size > InMemoryLimit) {
    return PackStreamed(item, level, spillFolder);
  }
  return PackInMemory(item, level);
}
