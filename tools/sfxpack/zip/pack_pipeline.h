// Packs the items on a pool of threads and hands the results to the caller in item order, so
// that the output does not depend on the number of threads. At most 64 items per thread (4 of
// those packed in pieces), and about a gigabyte of packed data, wait for their turn at any time;
// the LZMA encoders at work
// take at most EncoderMemoryLimit together (one that needs more runs alone), so that fewer run
// at once at high levels.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "zip/entry_packing.h"
#include "zip/source_tree.h"

constexpr std::uint64_t EncoderMemoryLimit = 2ULL << 30;

struct PackSettings {
  PackChoice Choice;
  unsigned Jobs = 1;
  std::string SpillFolder;
};

// Calls take(index, data) for every item in order on the calling thread. The first error of an
// item (or of take) is thrown once the threads have stopped.
void PackInOrder(const std::vector<SourceItem>& items, const PackSettings& settings,
                 const std::function<void(std::size_t, PackedData&)>& take);
