/*
 * Calls zlib for raw deflate streams and CRC-32 values that tests can compare with.
 */
#include "support/zlib_reference.h"

#include <zlib.h>

#include <stdexcept>

Bytes ZlibRawDeflate(const Bytes& data, int level, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // The bound is large enough for the whole stream, so a single deflate call with Z_FINISH can end
  // it; the buffer is then cut to the bytes written.
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

std::uint32_t ZlibCrc32(const Bytes& data) {
  return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}
