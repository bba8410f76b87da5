/*
 * Assembles a zip in memory from separately built parts. One pass over the entries appends each
 * local header with its data to the body and the matching central header to the directory; the end
 * records follow once the sizes of both are known. Values are written as given, so the caller
 * answers for their consistency.
 */
#include "support/zip_builder.h"

#include <zlib.h>

// Bytes above the width are dropped. 0x04034B50 in 4 bytes gives 50 4B 03 04.
std::string LittleEndian(std::uint64_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::string ExtraBlock(std::uint16_t tag, const std::string& data) {
  return LittleEndian(tag, 2) + LittleEndian(data.size(), 2) + data;
}

Bytes BuildZip(const BuiltZip& zip, const Bytes& prefix, const std::string& trailing) {
  // With a prefix of 1000 bytes the first entry's offset is recorded as 1000 when adjusted,
  // otherwise as 0.
  const std::uint64_t shift = zip.AdjustOffsets ? prefix.size() : 0;
  std::string body;
  std::string directory;
  for (const BuiltEntry& e : zip.Entries) {
    // The default is the CRC of Data as stored, so an entry with compressed Data needs its plain
    // CRC given, and likewise its Size.
    const std::uint32_t crc =
        e.Crc >= 0 ? static_cast<std::uint32_t>(e.Crc)
                   : crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()), e.Data.size());
    // Must be taken before the local header is appended. After a first entry with a 1-byte name
    // and 5 data bytes the second starts at 30 + 1 + 5 = 36.
    const std::uint64_t offset = body.size() + shift;
    const std::uint32_t plainSize =
        static_cast<std::uint32_t>(e.Size >= 0 ? static_cast<std::uint64_t>(e.Size) : e.Data.size());
    body += LittleEndian(0x04034B50, 4) + LittleEndian(e.VersionNeeded, 2) + LittleEndian(e.Flags, 2) +
            LittleEndian(e.Method, 2) + LittleEndian(0, 4) + LittleEndian(crc, 4) +
            LittleEndian(e.Data.size(), 4) + LittleEndian(plainSize, 4) +
            LittleEndian(e.Name.size(), 2) + LittleEndian(0, 2) + e.Name + e.Data;
    // The markers go into the central header only; the local header keeps the true sizes. No zip64
    // extra field is added for them, so a test supplies it in Extra.
    const std::uint32_t size = e.MarkSizes ? 0xFFFFFFFF : static_cast<std::uint32_t>(e.Data.size());
    const std::uint32_t recordedPlain = e.MarkSizes ? 0xFFFFFFFF : plainSize;
    directory += LittleEndian(0x02014B50, 4) + LittleEndian(e.VersionMadeBy, 2) +
                 LittleEndian(e.VersionNeeded, 2) + LittleEndian(e.Flags, 2) + LittleEndian(e.Method, 2) +
                 LittleEndian(0, 4) + LittleEndian(crc, 4) + LittleEndian(size, 4) +
                 LittleEndian(recordedPlain, 4) + LittleEndian(e.Name.size(), 2) +
                 LittleEndian(e.Extra.size(), 2) + LittleEndian(0, 2) +
                 LittleEndian(e.MarkDisk ? 0xFFFF : 0, 2) + LittleEndian(0, 2) + LittleEndian(0x20, 4) +
                 LittleEndian(e.MarkOffset ? 0xFFFFFFFF : offset, 4) + e.Name + e.Extra;
  }
  const std::uint64_t directoryOffset = body.size() + shift;
  std::string tail;
  const std::uint16_t count = static_cast<std::uint16_t>(zip.Entries.size());
  if (zip.Zip64) {
    const std::uint64_t zip64Position = body.size() + directory.size() + shift;
    // 44 is the size of the record without its signature and the size field itself: 56 - 12.
    tail += LittleEndian(0x06064B50, 4) + LittleEndian(44, 8) + LittleEndian(45, 2) +
            LittleEndian(45, 2) + LittleEndian(0, 4) + LittleEndian(0, 4) +
            LittleEndian(count, 8) + LittleEndian(count, 8) + LittleEndian(directory.size(), 8) +
            LittleEndian(directoryOffset, 8);
    tail += LittleEndian(0x07064B50, 4) + LittleEndian(0, 4) + LittleEndian(zip64Position, 8) +
            LittleEndian(1, 4);
  }
  // Only the total of entries gets the marker; the count for this disk, the directory size and its
  // offset keep their true values.
  tail += LittleEndian(0x06054B50, 4) + LittleEndian(zip.ThisDisk, 2) + LittleEndian(0, 2) +
          LittleEndian(count, 2) + LittleEndian(zip.Zip64 && zip.Zip64Marker ? 0xFFFF : count, 2) +
          LittleEndian(directory.size(), 4) + LittleEndian(directoryOffset, 4) +
          LittleEndian(zip.Comment.size(), 2) + zip.Comment;
  Bytes out = prefix;
  // The trailing bytes come after the comment and are not counted in its length.
  const std::string rest = body + directory + tail + trailing;
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}
