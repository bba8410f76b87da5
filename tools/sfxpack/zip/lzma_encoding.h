// LZMA entries (zip method 14) through liblzma's raw LZMA1 encoder, one stream per entry. The
// entry's data is the zip LZMA header (the encoder's version, major and minor byte; the size of
// the properties, 5; the properties: lc/lp/pb in one byte and the dictionary size) and then the
// stream, which always ends with an end marker (flag bit 1 says so). Safe to run on several
// threads at once: each encoder is its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/byte_io.h"

constexpr std::uint16_t LzmaMethod = 14;

// When LZMA is the better choice, as the help and create's note say it.
constexpr char LzmaTradeOff[] =
    "about 17% smaller than deflate, extraction several times slower, and not readable by Info-ZIP "
    "unzip 6.0 or Windows' built-in zip folders";

// Levels 1 to 9 are liblzma's presets 1 to 9, and the levels above 9 preset 9 with its extreme
// flag. The dictionary is the smallest power of two not below the entry's size, between 64 KB
// and the preset's own dictionary (1 MB at preset 1 to 64 MB at preset 9), so that a small file needs little
// memory to encode and to extract.
std::uint32_t LzmaDictionarySize(int level, std::uint64_t size);

// The memory one encoder of an entry of size bytes at level (1 to HighestLevel) takes, by
// liblzma's estimate.
std::uint64_t LzmaEncoderMemory(int level, std::uint64_t size);

// Encodes the size bytes at data at level (1 to HighestLevel) as the entry's data into out,
// which has room for capacity bytes. Its length, or 0 when it does not fit.
std::size_t LzmaEncodeInto(const std::uint8_t* data, std::size_t size, int level, std::uint8_t* out,
                           std::size_t capacity);

// The entry's data made from its file piece by piece, for files too large to hold: the header
// comes with the first piece, the end marker with Finish. InputError when liblzma fails.
class LzmaPieces {
 public:
  LzmaPieces(int level, std::uint64_t size);
  ~LzmaPieces();
  void Append(const std::uint8_t* data, std::size_t size, Bytes& out);
  void Finish(Bytes& out);

 private:
  struct Stream;
  std::unique_ptr<Stream> State;
};

// The version of the liblzma in use, as it names itself ("5.4.1").
std::string LzmaLibraryVersion();
