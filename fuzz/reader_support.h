// What the fuzzers of sfxpack's readers share: the input as a file that a reader opens by its
// path, and the resource trees in the order they are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pe/resource_tree.h"

// Rewrites the fuzzer's memory file with the bytes; its path (/proc/self/fd/N) opens it anew.
std::string WriteInputFile(const std::uint8_t* data, std::size_t size);

// The resources sorted by type, name and language, as WriteResourceTree lays them out.
ResourceTree Sorted(ResourceTree resources);
