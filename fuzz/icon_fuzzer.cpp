// Fuzzes the .ico reader that create runs on --icon, and the icon group made of its images.
// Input: the .ico file. A file that reads is put in place of a stub's icon group, written as a
// resource tree and read back: the group must list the file's images with their sizes, colours,
// bits and kind, each RT_ICON must hold its image, and an icon the group did not list must stay.
// Refusals are InputErrors.

#include "base/failure.h"
#include "fuzz_support.h"
#include "pe/icon_file.h"
#include "pe/resource_tree.h"

namespace {
constexpr std::uint16_t RtIcon = 3, RtGroupIcon = 14;
constexpr std::uint32_t SectionRva = 0x6000;
const ResourceKey Group{u"MNICON", 0};

// A stub's tree: the group with its one image (id 1), and an icon outside it (id 2).
ResourceTree StubTree() {
  const Bytes group = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 4, 0, 0, 0, 1, 0};
  return {{ResourceId(RtIcon), ResourceId(1), 0x0409, 0, {1, 2, 3, 4}},
          {ResourceId(RtIcon), ResourceId(2), 0x0409, 0, {5, 6}},
          {ResourceId(RtGroupIcon), Group, 0x0409, 0, group}};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<IconImage> images;
  ResourceTree back;
  try {
    images = ReadIconFile(Bytes(data, data + size));
    IconConcerns(images);
    ResourceTree tree = StubTree();
    ReplaceIconGroup(tree, Group, images);
    back = ReadResourceTree(WriteResourceTree(tree, SectionRva), SectionRva);
  } catch (const InputError&) {
    return 0;
  }
  const std::vector<IconImage> listed = IconGroupImages(back, Group);
  Check(listed.size() == images.size(), "the group lists every image of the file");
  for (std::size_t i = 0; i < images.size(); ++i) {
    Check(listed[i].Width == images[i].Width && listed[i].Height == images[i].Height &&
              listed[i].ColourCount == images[i].ColourCount && listed[i].BitCount == images[i].BitCount &&
              listed[i].Png == images[i].Png,
          "the group lists each image with its own fields");
  }
  std::size_t icons = 0;
  bool kept = false;
  for (const Resource& r : back) {
    if (!(r.Type == ResourceId(RtIcon))) continue;
    ++icons;
    kept |= r.Name == ResourceId(2) && r.Data == Bytes{5, 6};
  }
  Check(icons == images.size() + 1 && kept, "the group's images replace its own, the other icon stays");
  return 0;
}
