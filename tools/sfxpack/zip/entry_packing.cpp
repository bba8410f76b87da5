/*
 * Turns one source file into the data, sizes and checksum of its zip entry. PackFile picks the
 * route by size: small files are read whole and compressed into a buffer, larger ones pass piece
 * by piece into a spill file while the CRC-32 and the totals build up. Both routes check the bytes
 * read against the item's size and keep the compressed form only when it is smaller. The result
 * then owns either a buffer or an open descriptor.
 */
#include "zip/entry_packing.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/failure.h"
#include "zip/deflate_pieces.h"
#include "zip/lzma_encoding.h"

namespace {
// A large file is read and deflated in pieces of this size. Each piece starts without the
// previous one's history, which costs about 2 KB per piece on text (under 0.05 %).
constexpr std::size_t StreamPiece = 8 << 20;

// Closes its descriptor on every way out of the scope, exceptions included. Swapping -1 into
// Descriptor takes the file away from it, which is how PackStreamed hands a file on.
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
  // A read may return less than asked for, so this repeats until the buffer is full or a read
  // gives 0. PackStreamed takes a short count to mean the end of the file.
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

PackedData PackInMemory(const SourceItem& item, const PackChoice& choice) {
  PackedData packed;
  FileCloser file{OpenSource(item)};
  // One byte more than expected, so that a file that has grown gives Size + 1 bytes and fails the
  // check below just as a shrunken one does.
  Bytes data(static_cast<std::size_t>(item.Size) + 1);
  const std::size_t got = ReadUpTo(file.Descriptor, data.data(), data.size(), item.Path);
  if (got != item.Size) SizeChanged(item);
  data.resize(got);
  packed.UncompressedSize = got;
  packed.Crc32 = static_cast<std::uint32_t>(libdeflate_crc32(0, data.data(), data.size()));
  if (choice.Level > 0 && !data.empty()) {
    Bytes compressed(got);  // anything that does not fit does not shrink
    const bool lzma = choice.Method == PackMethod::Lzma;
    // The capacity of got - 1 makes either encoder return 0 unless it saves at least one byte:
    // 1000 bytes must come out as 999 or fewer, otherwise the data is stored.
    const std::size_t size = lzma ? LzmaEncodeInto(data.data(), got, choice.Level, compressed.data(), got - 1)
                                  : DeflateInto(data.data(), got, choice.Level, compressed.data(), got - 1);
    if (size != 0) {
      compressed.resize(size);
      packed.Method = lzma ? LzmaMethod : 8;
      packed.CompressedSize = size;
      packed.Data = std::move(compressed);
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

// Deflate's pieces start afresh (deflate_pieces.h); one LZMA stream runs through all of them, so
// a large file encodes on one thread.
PackedData PackStreamed(const SourceItem& item, const PackChoice& choice, const std::string& spillFolder) {
  PackedData packed;
  FileCloser source{OpenSource(item)};
  FileCloser spill{SpillFile(spillFolder)};
  const int level = choice.Level;
  std::optional<LzmaPieces> lzma;
  if (level > 0 && choice.Method == PackMethod::Lzma) lzma.emplace(level, item.Size);
  Bytes input(StreamPiece), output;
  std::uint64_t total = 0, compressed = 0;
  std::uint32_t crc = 0;
  for (bool last = false; !last;) {
    const std::size_t got = ReadUpTo(source.Descriptor, input.data(), input.size(), item.Path);
    // A full buffer does not count as the end, so a file of exactly 72 MiB takes nine full reads
    // and a tenth of 0 bytes, which adds no deflate piece but still ends the stream.
    last = got < input.size();
    total += got;
    crc = static_cast<std::uint32_t>(libdeflate_crc32(crc, input.data(), got));
    // Storing needs just the CRC and the total from this loop; the spill file stays empty.
    if (level == 0) continue;
    output.clear();
    if (lzma) {
      lzma->Append(input.data(), got, output);
      if (last) lzma->Finish(output);
    } else {
      if (got > 0) AppendPiece(input.data(), got, level, output);
      if (last) EndPieces(output);
    }
    WriteAll(spill.Descriptor, output.data(), output.size(), "a temporary file in " + spillFolder);
    compressed += output.size();
  }
  if (total != item.Size) SizeChanged(item);
  packed.UncompressedSize = total;
  packed.Crc32 = crc;
  if (level > 0 && compressed < total) {
    packed.Method = lzma ? LzmaMethod : 8;
    packed.CompressedSize = compressed;
    // The swap gives the spill file to the result and leaves -1 behind, so its closer does nothing
    // while the source is closed on return.
    std::swap(packed.Descriptor, spill.Descriptor);
  } else {
    packed.CompressedSize = total;
    // Stored data is the source file itself, kept open for the result.
    std::swap(packed.Descriptor, source.Descriptor);
  }
  // The loop left the offset at the end, but the result promises a file that holds the data from
  // its start.
  if (::lseek(packed.Descriptor, 0, SEEK_SET) != 0) throw InputError("cannot read back " + item.Path);
  return packed;
}
}  // namespace

PackedData::PackedData(PackedData&& other) noexcept { *this = std::move(other); }

PackedData& PackedData::operator=(PackedData&& other) noexcept {
  // Swapping leaves this object's former descriptor to other, whose destructor closes it, so no
  // file is closed twice or lost.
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

PackedData PackFile(const SourceItem& item, const PackChoice& choice, const std::string& spillFolder) {
  if (item.Folder) return {};
  if (item.Size > InMemoryLimit) {
    return PackStreamed(item, choice, spillFolder);
  }
  return PackInMemory(item, choice);
}

std::uint64_t PackingMemory(const SourceItem& item, const PackChoice& choice) {
  if (item.Folder || item.Size == 0 || choice.Level == 0 || choice.Method != PackMethod::Lzma) return 0;
  return LzmaEncoderMemory(choice.Level, item.Size);
}
