#include "zip/deflate_pieces.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>
#include <new>

#include "base/failure.h"

namespace {
libdeflate_compressor* CompressorFor(int level) {
  struct Compressors {
    libdeflate_compressor* ByLevel[HighestLevel + 1] = {};
    ~Compressors() { for (auto* c : ByLevel) if (c) libdeflate_free_compressor(c); }
  };
  thread_local Compressors compressors;
  auto*& compressor = compressors.ByLevel[level];
  if (!compressor) compressor = libdeflate_alloc_compressor(level);
  if (!compressor) throw std::bad_alloc();
  return compressor;
}

// Where the final block of a complete raw deflate stream begins (its header's first bit, the
// final-block bit) and ends (the bit after its end-of-block code), in bits from the stream's
// start. zlib inflates it with Z_BLOCK, which returns after each block with data_type holding
// 128 at a block boundary, 64 once the final block's header was read, and in its low three bits
// the bits of the last byte read that are not used yet.
struct FinalBlock {
  std::size_t Header = 0, End = 0;
};

FinalBlock FindFinalBlock(const std::uint8_t* stream, std::size_t size) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw std::bad_alloc();
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, inflateEnd);
  Bytes scratch(1 << 18);  // the output, not kept
  z.next_in = const_cast<Bytef*>(stream);
  z.avail_in = static_cast<uInt>(size);
  FinalBlock final;
  for (;;) {
    z.next_out = scratch.data();
    z.avail_out = static_cast<uInt>(scratch.size());
    const int status = inflate(&z, Z_BLOCK);
    const bool boundary = (z.data_type & 128) != 0;
    // Z_BUF_ERROR only says that no whole byte was read: a block may end inside bits read before.
    if (status != Z_OK && !(status == Z_BUF_ERROR && boundary)) {
      throw InputError("libdeflate wrote a deflate stream that zlib cannot read");
    }
    if (!boundary) continue;
    const std::size_t at = (size - z.avail_in) * 8 - static_cast<std::size_t>(z.data_type & 7);
    if (z.data_type & 64) {
      final.End = at;
      return final;
    }
    final.Header = at;
  }
}
}  // namespace

std::size_t DeflateInto(const std::uint8_t* data, std::size_t size, int level, std::uint8_t* out,
                        std::size_t capacity) {
  return libdeflate_deflate_compress(CompressorFor(level), data, size, out, capacity);
}

void AppendPiece(const std::uint8_t* data, std::size_t size, int level, Bytes& out) {
  libdeflate_compressor* compressor = CompressorFor(level);
  const std::size_t start = out.size();
  out.resize(start + libdeflate_deflate_compress_bound(compressor, size));
  const std::size_t made = libdeflate_deflate_compress(compressor, data, size, out.data() + start, out.size() - start);
  out.resize(start + made);
  const FinalBlock final = FindFinalBlock(out.data() + start, made);
  out[start + final.Header / 8] &= static_cast<std::uint8_t>(~(1u << (final.Header % 8)));
  const std::size_t spare = made * 8 - final.End;  // the bits that pad the last byte
  if (spare == 0) return;
  out.back() &= static_cast<std::uint8_t>(0xFF >> spare);
  // An empty stored block: its three header bits (not final, stored) in the spare bits and, for
  // one or two spare bits, a byte more; then the byte boundary, length 0 and its complement.
  if (spare < 3) out.push_back(0);
  out.insert(out.end(), {0x00, 0x00, 0xFF, 0xFF});
}

void EndPieces(Bytes& out) {
  // A final block with the fixed codes holding only the end-of-block code: the bits 1 (final),
  // 1 0 (fixed codes) and seven zero bits.
  out.insert(out.end(), {0x03, 0x00});
}
