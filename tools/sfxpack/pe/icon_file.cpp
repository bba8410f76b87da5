#include "pe/icon_file.h"

#include <algorithm>
#include <set>

#include "base/failure.h"
#include "text/utf8_text.h"

namespace {
constexpr std::uint16_t RtIcon = 3, RtGroupIcon = 14;
constexpr std::size_t DirectoryHead = 6, FileEntrySize = 16, GroupEntrySize = 14;
constexpr std::uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t BitmapInfoSize = 40;

bool IsPng(const Bytes& data) {
  return data.size() >= sizeof PngSignature && std::equal(std::begin(PngSignature), std::end(PngSignature), data.begin());
}

// Bits per pixel of an image (PNG: the IHDR's bit depth times the channels of its colour type);
// InputError naming the image when it is neither PNG nor a bitmap.
std::uint16_t ImageBitCount(const Bytes& data, std::size_t number) {
  const std::string which = "image " + std::to_string(number);
  if (IsPng(data)) {
    constexpr std::size_t DepthAt = 24, ColourTypeAt = 25;
    if (data.size() <= ColourTypeAt || !std::equal(data.begin() + 12, data.begin() + 16, "IHDR")) {
      throw InputError(which + " is a PNG file without its IHDR header");
    }
    constexpr unsigned Channels[] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned type = data[ColourTypeAt];
    if (type >= std::size(Channels) || Channels[type] == 0) throw InputError(which + " has an unknown PNG colour type");
    return static_cast<std::uint16_t>(data[DepthAt] * Channels[type]);
  }
  if (data.size() < BitmapInfoSize || Get32(data, 0) < BitmapInfoSize) {
    throw InputError(which + " is neither a PNG file nor a bitmap");
  }
  return Get16(data, 14);
}

// An image with the width, height and colour count of the directory entry at entry (of a .ico
// file or an icon group: both begin so), a width or height of 0 read as 256.
IconImage ImageOfEntry(const Bytes& directory, std::size_t entry) {
  IconImage image;
  image.Width = directory[entry] ? directory[entry] : 256;
  image.Height = directory[entry + 1] ? directory[entry + 1] : 256;
  image.ColourCount = directory[entry + 2];
  return image;
}

std::size_t GroupCount(const Bytes& group) {
  if (group.size() < DirectoryHead || Get16(group, 0) != 0 || Get16(group, 2) != 1 ||
      (group.size() - DirectoryHead) / GroupEntrySize < Get16(group, 4)) {
    throw InputError("icon group is not a list of icon images");
  }
  return Get16(group, 4);
}

// The group of that name in the tree (const or not), or nullptr.
template <typename Tree>
auto FindGroup(Tree& tree, const ResourceKey& group) -> decltype(&tree[0]) {
  for (auto& resource : tree) {
    if (resource.Type == ResourceId(RtGroupIcon) && resource.Name == group) return &resource;
  }
  return nullptr;
}
}  // namespace

std::vector<IconImage> ReadIconFile(const Bytes& file) {
  if (file.size() > LargestIconFile) {
    throw InputError("icon file is larger than " + std::to_string(LargestIconFile >> 20) + " MB");
  }
  if (file.size() < DirectoryHead || Get16(file, 0) != 0 || Get16(file, 2) != 1) {
    throw InputError("not an icon file (no .ico header)");
  }
  const std::size_t count = Get16(file, 4);
  if (count == 0) throw InputError("icon file holds no images");
  if ((file.size() - DirectoryHead) / FileEntrySize < count) throw InputError("icon file is truncated in its image list");
  std::vector<IconImage> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = DirectoryHead + FileEntrySize * i;
    const std::uint32_t size = Get32(file, entry + 8), offset = Get32(file, entry + 12);
    if (size == 0 || offset > file.size() || file.size() - offset < size) {
      throw InputError("icon image " + std::to_string(i + 1) + " lies beyond the end of the file");
    }
    IconImage image = ImageOfEntry(file, entry);
    image.Data.assign(file.begin() + offset, file.begin() + offset + size);
    image.Png = IsPng(image.Data);
    image.BitCount = ImageBitCount(image.Data, i + 1);
    images.push_back(std::move(image));
  }
  return images;
}

std::vector<std::string> IconConcerns(const std::vector<IconImage>& images) {
  std::vector<std::string> concerns;
  for (const unsigned size : {16u, 32u}) {
    const bool found = std::any_of(images.begin(), images.end(), [size](const IconImage& image) {
      return image.Width == size && image.Height == size;
    });
    if (!found) {
      const std::string pixels = std::to_string(size) + "x" + std::to_string(size);
      concerns.push_back("icon has no " + pixels + " image: the extractor's " +
                         (size == 16 ? "file list" : "dialogs") + " draw " + pixels +
                         ", so Windows scales another image");
    }
  }
  return concerns;
}

void ReplaceIconGroup(ResourceTree& tree, const ResourceKey& group, const std::vector<IconImage>& images) {
  Resource* const found = FindGroup(tree, group);
  if (!found) throw InputError("stub has no icon group " + Utf8Of(group.Name));
  const Resource old = *found;
  std::set<std::uint16_t> listed;
  for (std::size_t i = 0, count = GroupCount(old.Data); i < count; ++i) {
    listed.insert(Get16(old.Data, DirectoryHead + GroupEntrySize * i + 12));
  }
  std::erase_if(tree, [&](const Resource& r) {
    return (r.Type == ResourceId(RtGroupIcon) && r.Name == group) ||
           (r.Type == ResourceId(RtIcon) && r.Name.Name.empty() && listed.contains(r.Name.Id));
  });
  std::set<std::uint16_t> used;
  for (const Resource& r : tree) {
    if (r.Type == ResourceId(RtIcon) && r.Name.Name.empty()) used.insert(r.Name.Id);
  }
  Resource list{old.Type, old.Name, old.Language, old.CodePage, {}};
  Append16(list.Data, 0);
  Append16(list.Data, 1);
  Append16(list.Data, static_cast<std::uint16_t>(images.size()));
  std::uint16_t id = 0;
  for (const IconImage& image : images) {
    do {
      if (++id == 0) throw InputError("no free icon ids");
    } while (used.contains(id));
    list.Data.push_back(static_cast<std::uint8_t>(image.Width & 0xFF));
    list.Data.push_back(static_cast<std::uint8_t>(image.Height & 0xFF));
    list.Data.push_back(image.ColourCount);
    list.Data.push_back(0);
    Append16(list.Data, image.Planes);
    Append16(list.Data, image.BitCount);
    Append32(list.Data, static_cast<std::uint32_t>(image.Data.size()));
    Append16(list.Data, id);
    tree.push_back({ResourceId(RtIcon), ResourceId(id), old.Language, old.CodePage, image.Data});
  }
  tree.push_back(std::move(list));
}

std::vector<IconImage> IconGroupImages(const ResourceTree& tree, const ResourceKey& group) {
  const Resource* const found = FindGroup(tree, group);
  if (!found) return {};
  std::vector<IconImage> images;
  for (std::size_t i = 0, count = GroupCount(found->Data); i < count; ++i) {
    const std::size_t entry = DirectoryHead + GroupEntrySize * i;
    IconImage image = ImageOfEntry(found->Data, entry);
    image.Planes = Get16(found->Data, entry + 4);
    image.BitCount = Get16(found->Data, entry + 6);
    const std::uint16_t id = Get16(found->Data, entry + 12);
    const auto icon = std::find_if(tree.begin(), tree.end(), [id](const Resource& r) {
      return r.Type == ResourceId(RtIcon) && r.Name == ResourceId(id);
    });
    if (icon == tree.end()) throw InputError("icon group lists image " + std::to_string(id) + ", which the stub lacks");
    image.Png = IsPng(icon->Data);
    images.push_back(std::move(image));
  }
  return images;
}
