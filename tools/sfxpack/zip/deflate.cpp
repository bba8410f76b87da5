#include "zip/deflate.h"

#include <zlib.h>

#include "base/failure.h"

Bytes RawDeflate(const Bytes& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw InputError("zlib cannot start a deflate stream");
  }
  Bytes packed(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  const int status = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw InputError("zlib could not compress the data");
  return packed;
}

Bytes RawInflate(const Bytes& data, std::size_t at, std::size_t count, std::size_t expectedSize) {
  if (at > data.size() || data.size() - at < count) {
    throw InputError("compressed data runs past the end of the file");
  }
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw InputError("zlib cannot start an inflate stream");
  Bytes output(expectedSize + 1);  // one spare byte shows output longer than expected
  z.next_in = const_cast<Bytef*>(data.data() + at);
  z.avail_in = static_cast<uInt>(count);
  z.next_out = output.data();
  z.avail_out = static_cast<uInt>(output.size());
  const int status = inflate(&z, Z_FINISH);
  const std::size_t produced = z.total_out;
  inflateEnd(&z);
  if (status != Z_STREAM_END) throw InputError("damaged or truncated deflate stream");
  if (produced != expectedSize) {
    throw InputError("deflate stream gives " + std::to_string(produced) + " bytes, " +
                     std::to_string(expectedSize) + " recorded");
  }
  output.resize(produced);
  return output;
}

std::uint32_t ZipCrc(const Bytes& data) {
  return static_cast<std::uint32_t>(
      crc32(0, data.data(), static_cast<uInt>(data.size())));
}
