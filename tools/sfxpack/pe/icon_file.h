// Icons: the images of a .ico file, and the icon group of a resource tree that lists them.
//
// A .ico file is a 6-byte header (0, type 1, the image count), 16 bytes per image (width and
// height, 0 meaning 256; colour count; 0; planes; bits per pixel; the image's size and its offset
// in the file), then the images: each a PNG file or a bitmap (a BITMAPINFOHEADER, the colours and
// the bits). In the resources each image is an RT_ICON of its own, and the RT_GROUP_ICON lists
// them with the same fields, the offset replaced by the 16-bit id of its RT_ICON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "pe/resource_tree.h"

struct IconImage {
  unsigned Width = 0, Height = 0;  // pixels
  std::uint8_t ColourCount = 0;
  std::uint16_t Planes = 1, BitCount = 0;  // bits per pixel, from the image itself
  bool Png = false;
  Bytes Data;
};

// A larger .ico is refused.
constexpr std::size_t LargestIconFile = 16 << 20;

// The images of a .ico file. InputError for a wrong header, a truncated file, an image beyond
// its end or neither PNG nor bitmap, no images, or more than LargestIconFile bytes.
std::vector<IconImage> ReadIconFile(const Bytes& file);

// What the extractor's windows miss in these images: a 16- and a 32-pixel image, bitmap or PNG
// (the list and the dialogs draw those sizes; every Windows the extractor supports draws PNG
// images). One text for each.
std::vector<std::string> IconConcerns(const std::vector<IconImage>& images);

// Makes the group of that name list the images instead of its own: its RT_ICON resources are
// removed and the images added under the lowest free ids, in the group's language. InputError
// when the tree has no such group or cannot be read as one.
void ReplaceIconGroup(ResourceTree& tree, const ResourceKey& group, const std::vector<IconImage>& images);

// The images the group lists, their Data empty; none when the tree has no such group.
// InputError when the group or an image it lists cannot be read.
std::vector<IconImage> IconGroupImages(const ResourceTree& tree, const ResourceKey& group);
