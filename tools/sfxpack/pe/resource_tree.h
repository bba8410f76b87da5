// The resource tree of a PE image (.rsrc): its directories of types, names and languages read
// into a flat list of resources, and written back from one.
//
// Format: a directory is 16 bytes (characteristics, time stamp, version, the counts of its named
// and its numbered entries) followed by its entries, 8 bytes each: the key (an id, or with the top
// bit set the offset of a name: a 16-bit length and that many UTF-16 units) and the target (with
// the top bit set the offset of the next level's directory, else of a 16-byte data entry: the
// data's RVA, its size, its code page and a reserved 0). Named entries come first, sorted by name,
// then the numbered ones by id. Offsets count from the start of the tree; only data entries hold
// RVAs. Windows reads three levels: type, name, language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_io.h"

// A type or a name: named (Name not empty, upper case as resource compilers write it) or
// numbered (Id).
struct ResourceKey {
  std::u16string Name;
  std::uint16_t Id = 0;
  bool operator==(const ResourceKey&) const = default;
};

// Named keys first, by their UTF-16 units, then numbered ones by id: the tree's order.
bool operator<(const ResourceKey& a, const ResourceKey& b);

struct Resource {
  ResourceKey Type, Name;
  std::uint16_t Language = 0;
  std::uint32_t CodePage = 0;
  Bytes Data;
  bool operator==(const Resource&) const = default;
};

// Whether a comes before b in the tree's order: by type, then name, then language.
bool InTreeOrder(const Resource& a, const Resource& b);

// Resources in the tree's order.
using ResourceTree = std::vector<Resource>;

// A numbered key.
inline ResourceKey ResourceId(std::uint16_t id) { return {{}, id}; }

// The resource tree that begins at the start of section, whose first byte has the RVA
// sectionRva. InputError when it is not a tree of three levels whose directories, names, data
// entries and data lie inside the section, or when a directory or data entry is reached twice.
ResourceTree ReadResourceTree(const Bytes& section, std::uint32_t sectionRva);

// The tree of the resources (sorted first) as it goes at sectionRva: the directories, the data
// entries, the names, then the data, each piece aligned to 8 bytes. Time stamps, characteristics
// and versions are 0, so the same resources give the same bytes.
Bytes WriteResourceTree(ResourceTree resources, std::uint32_t sectionRva);
