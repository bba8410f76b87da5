#include "pe/resource_tree.h"

#include <algorithm>
#include <set>

#include "base/failure.h"
#include "pe/pe_image.h"

namespace {
constexpr std::size_t DirectorySize = 16, EntrySize = 8, DataEntrySize = 16, DataAlignment = 8;
constexpr std::uint32_t HighBit = 0x80000000;  // a name's offset, or a subdirectory's

// Reads the tree once, refusing what lies outside the section and what is reached twice (which
// also keeps a crafted tree from listing one directory over and over).
struct TreeReader {
  const Bytes& Section;
  std::uint32_t SectionRva;
  std::set<std::uint32_t> Seen;

  void Claim(std::uint32_t offset, std::size_t size, const std::string& what) {
    if (offset > Section.size() || Section.size() - offset < size) {
      throw InputError("resource " + what + " at offset " + std::to_string(offset) +
                       " lies outside the resource section");
    }
    if (!Seen.insert(offset).second) {
      throw InputError("resource " + what + " at offset " + std::to_string(offset) + " is reached twice");
    }
  }

  ResourceKey Key(std::uint32_t field) {
    if (!(field & HighBit)) {
      if (field > 0xFFFF) throw InputError("resource id " + std::to_string(field) + " is above 65535");
      return ResourceId(static_cast<std::uint16_t>(field));
    }
    const std::uint32_t offset = field & ~HighBit;
    if (offset > Section.size() || Section.size() - offset < 2) {
      throw InputError("resource name at offset " + std::to_string(offset) + " lies outside the resource section");
    }
    const std::size_t length = Get16(Section, offset);
    if (length == 0 || (Section.size() - offset - 2) / 2 < length) {
      throw InputError("resource name at offset " + std::to_string(offset) + " is empty or runs past the section");
    }
    ResourceKey key;
    for (std::size_t i = 0; i < length; ++i) key.Name += static_cast<char16_t>(Get16(Section, offset + 2 + 2 * i));
    return key;
  }

  // The keys and targets of the directory at offset, named ones first as the format has them.
  std::vector<std::pair<ResourceKey, std::uint32_t>> Directory(std::uint32_t offset) {
    Claim(offset, DirectorySize, "directory");
    const unsigned named = Get16(Section, offset + 12), count = named + Get16(Section, offset + 14);
    if ((Section.size() - offset - DirectorySize) / EntrySize < count) {
      throw InputError("resource directory at offset " + std::to_string(offset) + " runs past the section");
    }
    std::vector<std::pair<ResourceKey, std::uint32_t>> entries;
    for (unsigned i = 0; i < count; ++i) {
      const std::size_t at = offset + DirectorySize + EntrySize * i;
      const std::uint32_t key = Get32(Section, at);
      if (((key & HighBit) != 0) != (i < named)) {
        throw InputError("resource directory at offset " + std::to_string(offset) + " miscounts its named entries");
      }
      entries.emplace_back(Key(key), Get32(Section, at + 4));
    }
    return entries;
  }

  // The offset of the subdirectory a target names; InputError for a data entry at this level.
  static std::uint32_t Subdirectory(std::uint32_t target, const char* level) {
    if (!(target & HighBit)) throw InputError(std::string("resource tree has data where a ") + level + " directory belongs");
    return target & ~HighBit;
  }

  void Data(Resource& resource, std::uint32_t target) {
    if (target & HighBit) throw InputError("resource tree is deeper than type, name and language");
    Claim(target, DataEntrySize, "data entry");
    const std::uint32_t rva = Get32(Section, target), size = Get32(Section, target + 4);
    if (rva < SectionRva || rva - SectionRva > Section.size() || Section.size() - (rva - SectionRva) < size) {
      throw InputError("resource data at RVA " + std::to_string(rva) + " lies outside the resource section");
    }
    resource.CodePage = Get32(Section, target + 8);
    const auto begin = Section.begin() + (rva - SectionRva);
    resource.Data.assign(begin, begin + size);
  }
};

struct Range {
  std::size_t Begin, End;
};

// The runs of resources in [begin, end) whose key (by field) is the same.
template <typename Field>
std::vector<Range> Runs(const ResourceTree& resources, Range range, Field field) {
  std::vector<Range> runs;
  for (std::size_t i = range.Begin; i < range.End;) {
    std::size_t j = i + 1;
    while (j < range.End && field(resources[j]) == field(resources[i])) ++j;
    runs.push_back({i, j});
    i = j;
  }
  return runs;
}

void WriteDirectoryHead(Bytes& tree, std::size_t at, const std::vector<ResourceKey>& keys) {
  if (keys.size() > 0xFFFF) throw InputError("more than 65535 resources in one directory");
  const auto named = std::count_if(keys.begin(), keys.end(), [](const ResourceKey& k) { return !k.Name.empty(); });
  Set16(tree, at + 12, static_cast<std::uint16_t>(named));
  Set16(tree, at + 14, static_cast<std::uint16_t>(keys.size() - named));
}
}  // namespace

bool operator<(const ResourceKey& a, const ResourceKey& b) {
  if (a.Name.empty() != b.Name.empty()) return !a.Name.empty();
  return a.Name.empty() ? a.Id < b.Id : a.Name < b.Name;
}

bool InTreeOrder(const Resource& a, const Resource& b) {
  if (!(a.Type == b.Type)) return a.Type < b.Type;
  if (!(a.Name == b.Name)) return a.Name < b.Name;
  return a.Language < b.Language;
}

ResourceTree ReadResourceTree(const Bytes& section, std::uint32_t sectionRva) {
  TreeReader reader{section, sectionRva, {}};
  ResourceTree tree;
  for (const auto& [type, types] : reader.Directory(0)) {
    for (const auto& [name, names] : reader.Directory(TreeReader::Subdirectory(types, "name"))) {
      for (const auto& [language, data] : reader.Directory(TreeReader::Subdirectory(names, "language"))) {
        if (!language.Name.empty()) throw InputError("resource tree has a named language");
        Resource resource{type, name, language.Id, 0, {}};
        reader.Data(resource, data);
        tree.push_back(std::move(resource));
      }
    }
  }
  return tree;
}

Bytes WriteResourceTree(ResourceTree resources, std::uint32_t sectionRva) {
  std::stable_sort(resources.begin(), resources.end(), InTreeOrder);
  for (std::size_t i = 1; i < resources.size(); ++i) {
    if (!InTreeOrder(resources[i - 1], resources[i])) throw InputError("a resource is listed twice");
  }
  const std::vector<Range> types = Runs(resources, {0, resources.size()}, [](const Resource& r) { return r.Type; });
  std::vector<std::vector<Range>> names;
  for (const Range& type : types) names.push_back(Runs(resources, type, [](const Resource& r) { return r.Name; }));

  // Where each directory goes: the root, the name directories, the language directories.
  std::size_t at = DirectorySize + EntrySize * types.size();
  std::vector<std::size_t> nameDirectories, languageDirectories;
  for (const auto& typeNames : names) {
    nameDirectories.push_back(at);
    at += DirectorySize + EntrySize * typeNames.size();
  }
  for (const auto& typeNames : names) {
    for (const Range& name : typeNames) {
      languageDirectories.push_back(at);
      at += DirectorySize + EntrySize * (name.End - name.Begin);
    }
  }
  const std::size_t dataEntries = at;
  Bytes tree(dataEntries + DataEntrySize * resources.size());

  // Appends a named key's text and gives its entry's key field; a numbered key is its id.
  auto keyField = [&tree](const ResourceKey& key) -> std::uint32_t {
    if (key.Name.empty()) return key.Id;
    const std::size_t offset = tree.size();
    Append16(tree, static_cast<std::uint16_t>(key.Name.size()));
    for (const char16_t unit : key.Name) Append16(tree, unit);
    return HighBit | static_cast<std::uint32_t>(offset);
  };

  std::vector<ResourceKey> typeKeys;
  for (const Range& type : types) typeKeys.push_back(resources[type.Begin].Type);
  WriteDirectoryHead(tree, 0, typeKeys);
  std::size_t language = 0;
  for (std::size_t t = 0; t < types.size(); ++t) {
    Set32(tree, DirectorySize + EntrySize * t, keyField(typeKeys[t]));
    Set32(tree, DirectorySize + EntrySize * t + 4, HighBit | static_cast<std::uint32_t>(nameDirectories[t]));
    std::vector<ResourceKey> nameKeys;
    for (const Range& name : names[t]) nameKeys.push_back(resources[name.Begin].Name);
    WriteDirectoryHead(tree, nameDirectories[t], nameKeys);
    for (std::size_t n = 0; n < names[t].size(); ++n, ++language) {
      const std::size_t entry = nameDirectories[t] + DirectorySize + EntrySize * n;
      Set32(tree, entry, keyField(nameKeys[n]));
      Set32(tree, entry + 4, HighBit | static_cast<std::uint32_t>(languageDirectories[language]));
      const Range range = names[t][n];
      std::vector<ResourceKey> languageKeys;
      for (std::size_t r = range.Begin; r < range.End; ++r) languageKeys.push_back(ResourceId(resources[r].Language));
      WriteDirectoryHead(tree, languageDirectories[language], languageKeys);
      for (std::size_t r = range.Begin; r < range.End; ++r) {
        const std::size_t languageEntry = languageDirectories[language] + DirectorySize + EntrySize * (r - range.Begin);
        Set32(tree, languageEntry, resources[r].Language);
        Set32(tree, languageEntry + 4, static_cast<std::uint32_t>(dataEntries + DataEntrySize * r));
      }
    }
  }
  for (std::size_t r = 0; r < resources.size(); ++r) {
    tree.resize(AlignUp(tree.size(), DataAlignment));
    const std::size_t entry = dataEntries + DataEntrySize * r;
    if (tree.size() + resources[r].Data.size() > 0x7FFFFFFF - std::size_t{sectionRva}) {
      throw InputError("resources too large for an image");
    }
    Set32(tree, entry, sectionRva + static_cast<std::uint32_t>(tree.size()));
    Set32(tree, entry + 4, static_cast<std::uint32_t>(resources[r].Data.size()));
    Set32(tree, entry + 8, resources[r].CodePage);
    tree.insert(tree.end(), resources[r].Data.begin(), resources[r].Data.end());
  }
  tree.resize(AlignUp(tree.size(), DataAlignment));
  return tree;
}
