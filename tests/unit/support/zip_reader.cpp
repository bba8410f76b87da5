/*
 * Lists the entries of a small zip by going from the end record to the central directory and from
 * each central header to its local header. The local header is needed only to find where the data
 * starts. Signatures are checked at each of the three stops, and a wrong one throws.
 */
#include "support/zip_reader.h"

#include <stdexcept>

namespace {
std::uint32_t Get(const Bytes& b, std::size_t at, unsigned size) {
  if (at + size > b.size()) throw std::runtime_error("zip fixture cut short");
  std::uint32_t v = 0;
  // Going from the last byte to the first puts the lowest address into the low bits: 50 4B 03 04
  // gives 0x04034b50.
  for (unsigned i = size; i-- != 0;) v = (v << 8) | b[at + i];
  return v;
}
}  // namespace

std::vector<FixtureEntry> ReadZipDirectory(const Bytes& zip) {
  if (zip.size() < 22) throw std::runtime_error("zip fixture too small");
  // The end record without a comment is 22 bytes long and must close the file. A comment would
  // move it forward, and the signature check below would fail.
  const std::size_t end = zip.size() - 22;
  if (Get(zip, end, 4) != 0x06054b50) throw std::runtime_error("no end record (comment?)");
  const unsigned count = Get(zip, end + 10, 2);
  std::size_t at = Get(zip, end + 16, 4);
  std::vector<FixtureEntry> entries;
  for (unsigned i = 0; i < count; ++i) {
    if (Get(zip, at, 4) != 0x02014b50) throw std::runtime_error("bad central header");
    FixtureEntry e;
    e.Flags = static_cast<std::uint16_t>(Get(zip, at + 8, 2));
    e.Method = static_cast<std::uint16_t>(Get(zip, at + 10, 2));
    e.DosTime = static_cast<std::uint16_t>(Get(zip, at + 12, 2));
    e.Crc32 = Get(zip, at + 16, 4);
    e.CompressedSize = Get(zip, at + 20, 4);
    e.UncompressedSize = Get(zip, at + 24, 4);
    const unsigned nameLength = Get(zip, at + 28, 2);
    const unsigned extraLength = Get(zip, at + 30, 2);
    const unsigned commentLength = Get(zip, at + 32, 2);
    const std::size_t local = Get(zip, at + 42, 4);
    e.Name.assign(zip.begin() + static_cast<std::ptrdiff_t>(at + 46),
                  zip.begin() + static_cast<std::ptrdiff_t>(at + 46 + nameLength));
    if (Get(zip, local, 4) != 0x04034b50) throw std::runtime_error("bad local header");
    // The name and extra lengths come from the local header, since its extra field may differ from
    // the central one. A header at 0 with a 5-byte name and no extra field puts the data at 35.
    e.DataOffset = static_cast<std::uint32_t>(local + 30 + Get(zip, local + 26, 2) + Get(zip, local + 28, 2));
    entries.push_back(e);
    // A central header is 46 fixed bytes plus three variable parts; leaving one out would miss the
    // next signature.
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

// The result points into the caller's vector, which must outlive it. Of equal names the first
// wins.
const FixtureEntry& FindEntry(const std::vector<FixtureEntry>& entries, const std::string& name) {
  for (const FixtureEntry& e : entries)
    if (e.Name == name) return e;
  throw std::runtime_error("no entry " + name);
}
