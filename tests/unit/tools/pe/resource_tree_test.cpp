// The resource tree reader and writer: what is written reads back as the same tree, written
// again it gives the same bytes, and the editor's changes (an icon group with more images than
// the stub's, a manifest of another length, a version resource) keep that; damaged trees are
// refused by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "pe/icon_file.h"
#include "pe/resource_tree.h"
#include "tools/sfxpack_fixture.h"

namespace {
constexpr std::uint32_t Rva = 0x12000;
constexpr std::uint16_t RtIcon = 3, RtDialog = 5, RtRcData = 10, RtGroupIcon = 14, RtManifest = 24;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

IconImage Bitmap(unsigned size) {
  IconImage image;
  image.Width = image.Height = size;
  image.BitCount = 32;
  image.Data = Bytes(40 + 4 * size * size, static_cast<std::uint8_t>(size));
  image.Data[0] = 40;
  return image;
}

// Adds a resource field by field (a braced temporary trips GCC 12's maybe-uninitialized warning on
// its empty name).
void Add(ResourceTree& tree, ResourceKey type, ResourceKey name, std::uint16_t language, Bytes data) {
  Resource& resource = tree.emplace_back();
  resource.Type = std::move(type);
  resource.Name = std::move(name);
  resource.Language = language;
  resource.Data = std::move(data);
}

// A tree laid out as the stub's: an icon group with its image, named dialogs, the manifest and
// numbered data in two languages.
ResourceTree StubLike() {
  ResourceTree tree;
  Add(tree, ResourceId(RtIcon), ResourceId(1), 0x409, Bitmap(32).Data);
  Add(tree, ResourceId(RtDialog), {u"FILEEXIST", 0}, 0x409, Text("dialog one"));
  Add(tree, ResourceId(RtDialog), {u"MAINDIALOG", 0}, 0x409, Text("dialog two, longer"));
  Add(tree, ResourceId(RtRcData), ResourceId(128), 0x409, Text("texts"));
  Add(tree, ResourceId(RtRcData), ResourceId(128), 0x407, Text("Texte"));
  Add(tree, ResourceId(RtManifest), ResourceId(1), 0x409, Text("<assembly level=\"asInvoker\"/>"));
  Bytes group = {0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0};
  Append32(group, static_cast<std::uint32_t>(tree[0].Data.size()));
  Append16(group, 1);
  Add(tree, ResourceId(RtGroupIcon), {u"MNICON", 0}, 0x409, group);
  return tree;
}

ResourceTree Sorted(ResourceTree tree) {
  std::stable_sort(tree.begin(), tree.end(), InTreeOrder);
  return tree;
}

TEST(ResourceTree, WrittenTreesReadBackAndWriteTheSameBytes) {
  ResourceTree moreImages = StubLike();
  ReplaceIconGroup(moreImages, {u"MNICON", 0}, {Bitmap(16), Bitmap(32), Bitmap(48), Bitmap(64), Bitmap(20)});
  ResourceTree longerManifest = StubLike();
  longerManifest[5].Data = Text("<assembly level=\"requireAdministrator\"/><more/>");
  ResourceTree version = StubLike();
  version.push_back({ResourceId(16), ResourceId(1), 0x409, 0, Bytes(93, 7)});  // odd length
  const struct {
    const char* What;
    ResourceTree Tree;
  } rows[] = {
      {"no resources", {}},
      {"laid out as the stub's", StubLike()},
      {"a group with more images than the stub's", moreImages},
      {"a manifest of another length", longerManifest},
      {"a version resource of odd length", version},
  };
  for (const auto& row : rows) {
    const Bytes written = WriteResourceTree(row.Tree, Rva);
    EXPECT_EQ(written.size() % 8, 0u) << row.What;
    const ResourceTree read = ReadResourceTree(written, Rva);
    EXPECT_EQ(read, Sorted(row.Tree)) << row.What;
    EXPECT_EQ(WriteResourceTree(read, Rva), written) << row.What;
  }
}

TEST(ResourceTree, IconGroupListsTheNewImagesUnderFreeIds) {
  ResourceTree tree = StubLike();
  Add(tree, ResourceId(RtIcon), ResourceId(2), 0x409, Text("another program's icon"));
  ReplaceIconGroup(tree, {u"MNICON", 0}, {Bitmap(16), Bitmap(32)});
  const std::vector<IconImage> listed = IconGroupImages(tree, {u"MNICON", 0});
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].Width, 16u);
  EXPECT_EQ(listed[1].Width, 32u);
  std::vector<std::uint16_t> icons;
  for (const Resource& r : tree) {
    if (r.Type == ResourceId(RtIcon)) icons.push_back(r.Name.Id);
  }
  EXPECT_EQ(icons, (std::vector<std::uint16_t>{2, 1, 3}));  // 2 kept, the old 1 reused, then 3
  EXPECT_THROW(ReplaceIconGroup(tree, {u"OTHER", 0}, {Bitmap(16)}), InputError);
}

TEST(ResourceTree, DamagedTreesAreRefused) {
  const Bytes good = WriteResourceTree(StubLike(), Rva);
  // The first type (RT_ICON), its first name and that name's first language's data entry.
  const std::size_t rootEntry = 16, nameDirectory = Get32(good, rootEntry + 4) & 0x7FFFFFFF;
  const std::size_t languageDirectory = Get32(good, nameDirectory + 16 + 4) & 0x7FFFFFFF;
  const std::size_t dataEntry = Get32(good, languageDirectory + 16 + 4);
  auto with = [&](std::size_t at, std::uint32_t value) {
    Bytes bytes = good;
    Set32(bytes, at, value);
    return bytes;
  };
  const struct {
    const char* What;
    Bytes Tree;
    std::string Message;
  } rows[] = {
      {"cut inside the root", Bytes(good.begin(), good.begin() + 20), "runs past the section"},
      {"a directory beyond the section", with(rootEntry + 4, 0x80000000 | 0x100000), "lies outside the resource section"},
      {"a directory reached twice", with(rootEntry + 8 + 4, Get32(good, rootEntry + 4)), "is reached twice"},
      {"data where a name directory belongs", with(rootEntry + 4, nameDirectory), "has data where a name directory belongs"},
      {"a fourth level", with(languageDirectory + 16 + 4, 0x80000000 | static_cast<std::uint32_t>(languageDirectory)),
       "deeper than type, name and language"},
      {"data outside the section", with(dataEntry, Rva + static_cast<std::uint32_t>(good.size())),
       "lies outside the resource section"},
      {"data before the section", with(dataEntry, Rva - 4), "lies outside the resource section"},
      {"a named entry counted as numbered", with(12, 0x00010000 | Get16(good, 14)), "miscounts its named entries"},
  };
  for (const auto& row : rows) {
    const std::string error = InputErrorOf([&] { ReadResourceTree(row.Tree, Rva); });
    EXPECT_NE(error.find(row.Message), std::string::npos) << row.What << ": " << error;
  }
}
}  // namespace
