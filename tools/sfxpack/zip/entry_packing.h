// The data of one file as it goes into the zip: deflated with libdeflate or LZMA-encoded with
// liblzma, in memory, or piece by piece into an unnamed temporary file when the file is too
// large to hold, and stored instead whenever that does not make it smaller. Safe to run on
// several threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "base/byte_io.h"
#include "zip/source_tree.h"

// Files above this size are read and compressed in pieces rather than whole.
constexpr std::uint64_t InMemoryLimit = 64ULL << 20;

enum class PackMethod { Deflate, Lzma };

// How a file is packed: the method and the level, 0 (store) to HighestLevel (deflate_pieces.h).
struct PackChoice {
  PackMethod Method = PackMethod::Deflate;
  int Level = 6;
};

struct PackedData {
  std::uint16_t Method = 0;  // 0 stored, 8 deflated, 14 LZMA
  std::uint32_t Crc32 = 0;
  std::uint64_t UncompressedSize = 0;
  std::uint64_t CompressedSize = 0;  // without an encryption header
  Bytes Data;          // the data, when held in memory
  int Descriptor = -1;  // else a file holding it from its start (closed by the owner)

  PackedData() = default;
  PackedData(PackedData&& other) noexcept;
  PackedData& operator=(PackedData&& other) noexcept;
  ~PackedData();
};

// Packs the file as chosen. spillFolder is where a large file's compressed data is kept
// meanwhile (the output's folder). InputError naming the file when it cannot be read or changes
// its size while it is read.
PackedData PackFile(const SourceItem& item, const PackChoice& choice, const std::string& spillFolder);

// The memory that packing the item takes beyond its data, where it matters: the LZMA encoder's.
std::uint64_t PackingMemory(const SourceItem& item, const PackChoice& choice);
