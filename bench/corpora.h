// The data the decoders are timed on: each corpus as plain bytes and as one raw deflate stream
// (zlib), generated from files of this machine on first use and cached as files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct Corpus {
  std::string Name;
  Bytes Plain;
  Bytes Packed;            // raw deflate (no zlib or gzip framing)
  std::string PackedPath;  // the same stream as a file, for the decoder's archive-file source
  Bytes Lzma;              // for the LZMA corpora: the data as a zip entry stores LZMA, else empty
  std::string LzmaPath;    // the same as a file
};

// The corpora "text", "binary", "level9", "incompressible" and "stored" (the text in stored
// blocks, deflate level 0), from the cache folder; those
// missing there are built and written to it first. Ends the program on an I/O failure.
// "text", "binary" and "level9" also come as LZMA (liblzma's presets 6, 6 and 9, with the end
// marker, behind the zip's LZMA header): made by the host build, which has liblzma, and read from
// the cache by the Windows build, which leaves them empty where the host has not made them.
std::vector<Corpus> LoadCorpora(const std::string& cacheDir);

// The 16 MB of pseudo-random bytes on which UpdateCrc is timed (the same on every platform).
Bytes CrcSample();
