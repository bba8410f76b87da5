// The resource editor on images laid out as the linker lays out the stub (.text, .rsrc, .reloc):
// a larger or smaller tree takes .rsrc's place, .reloc moves behind it with its bytes, and the
// sizes and directories the loader reads follow; images laid out otherwise are refused and left
// as they were.
#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "pe/image_resources.h"
#include "pe/pe_image.h"
#include "tools/sfxpack_fixture.h"

namespace {
constexpr std::size_t Optional = 0x40 + 24, Table = 0x40 + 248;
constexpr std::uint32_t RsrcRva = 0x2000;

std::uint32_t Up(std::uint32_t value, std::uint32_t unit) { return (value + unit - 1) / unit * unit; }

void SetSection(Bytes& image, unsigned index, const char* name, std::uint32_t virtualSize, std::uint32_t address,
                std::uint32_t rawSize, std::uint32_t rawPointer) {
  const std::size_t at = Table + 40 * index;
  for (std::size_t i = 0; name[i]; ++i) image[at + i] = static_cast<std::uint8_t>(name[i]);
  Set32(image, at + 8, virtualSize);
  Set32(image, at + 12, address);
  Set32(image, at + 16, rawSize);
  Set32(image, at + 20, rawPointer);
}

// A stub of .text, .rsrc holding the tree, and .reloc, with the directories of a linked image.
Bytes LinkedStub(const ResourceTree& tree) {
  const Bytes rsrc = WriteResourceTree(tree, RsrcRva);
  const auto rsrcRaw = Up(static_cast<std::uint32_t>(rsrc.size()), 0x200);
  const std::uint32_t relocRva = Up(RsrcRva + static_cast<std::uint32_t>(rsrc.size()), 0x1000);
  Bytes image(0x400 + rsrcRaw + 0x200);
  image[0] = 'M', image[1] = 'Z';
  Set32(image, 60, 0x40);
  Set32(image, 0x40, 0x00004550);
  Set16(image, 0x40 + 6, 3);
  Set16(image, 0x40 + 20, 224);
  Set16(image, Optional, 0x10B);
  Set32(image, Optional + PeLayout::SizeOfInitializedData, rsrcRaw + 0x200);
  Set32(image, Optional + PeLayout::SectionAlignment, 0x1000);
  Set32(image, Optional + PeLayout::FileAlignment, 0x200);
  Set32(image, Optional + PeLayout::SizeOfImage, relocRva + 0x1000);
  Set32(image, Optional + 60, 0x200);  // SizeOfHeaders
  Set32(image, Optional + PeLayout::DirectoryCount, 16);
  Set32(image, Optional + PeLayout::Directories + 16, RsrcRva);
  Set32(image, Optional + PeLayout::Directories + 20, static_cast<std::uint32_t>(rsrc.size()));
  Set32(image, Optional + PeLayout::Directories + 40, relocRva);
  Set32(image, Optional + PeLayout::Directories + 44, 12);
  SetSection(image, 0, ".text", 0x100, 0x1000, 0x200, 0x200);
  SetSection(image, 1, ".rsrc", static_cast<std::uint32_t>(rsrc.size()), RsrcRva, rsrcRaw, 0x400);
  SetSection(image, 2, ".reloc", 12, relocRva, 0x200, 0x400 + rsrcRaw);
  std::copy(rsrc.begin(), rsrc.end(), image.begin() + 0x400);
  for (std::size_t i = 0; i < 12; ++i) image[0x400 + rsrcRaw + i] = static_cast<std::uint8_t>(0xA0 + i);
  UpdateCheckSum(image);
  return image;
}

ResourceTree Tree(std::size_t dataSize) {
  return {{ResourceId(24), ResourceId(1), 0x409, 0, Bytes(dataSize, 'm')}};
}

TEST(ImageResources, TheNewTreeTakesRsrcsPlaceAndRelocMovesBehindIt) {
  for (const std::size_t before : {100u, 5000u}) {
    for (const std::size_t after : {10u, 100u, 9000u, 300000u}) {
      Bytes image = LinkedStub(Tree(before));
      const std::uint32_t initialised = Get32(image, Optional + PeLayout::SizeOfInitializedData);
      const std::uint32_t oldRaw = ReadPeLayout(image).Sections[1].RawSize;
      ReplaceImageResources(image, Tree(after));
      const std::string row = std::to_string(before) + " -> " + std::to_string(after);
      EXPECT_EQ(ReadImageResources(image), Tree(after)) << row;
      const PeLayout layout = ReadPeLayout(image);
      const PeSection &rsrc = layout.Sections[1], &reloc = layout.Sections[2];
      EXPECT_EQ(rsrc.RawSize % 0x200, 0u) << row;
      EXPECT_EQ(reloc.RawPointer, rsrc.RawPointer + rsrc.RawSize) << row;
      EXPECT_EQ(reloc.VirtualAddress, Up(rsrc.VirtualAddress + rsrc.VirtualSize, 0x1000)) << row;
      EXPECT_EQ(layout.DirectoryRva(image, 5), reloc.VirtualAddress) << row;
      EXPECT_EQ(layout.DirectorySize(image, 5), 12u) << row;
      EXPECT_EQ(layout.DirectorySize(image, 2), rsrc.VirtualSize) << row;
      EXPECT_EQ(Get32(image, Optional + PeLayout::SizeOfImage), reloc.VirtualAddress + 0x1000) << row;
      EXPECT_EQ(Get32(image, Optional + PeLayout::SizeOfInitializedData), initialised - oldRaw + rsrc.RawSize) << row;
      EXPECT_EQ(ImageEnd(image), image.size()) << row;
      EXPECT_EQ(image[reloc.RawPointer + 11], 0xAB) << row;
      Bytes again = image;
      UpdateCheckSum(again);
      EXPECT_EQ(again, image) << row << ": the checksum is the edited image's";
    }
  }
}

TEST(ImageResources, StubsLaidOutOtherwiseAreRefusedAndKept) {
  const Bytes good = LinkedStub(Tree(100));
  auto changed = [&](auto change) {
    Bytes image = good;
    change(image);
    return image;
  };
  const struct {
    const char* What;
    Bytes Image;
    std::string Message;
  } rows[] = {
      {"no resource directory", changed([](Bytes& i) { Set32(i, Optional + PeLayout::Directories + 16, 0); }),
       "no resource directory to edit"},
      {"resources in another section", changed([](Bytes& i) { i[Table + 40 + 1] = 'd'; }),
       "not its .rsrc section followed by nothing or by .reloc alone"},
      {"a section behind .reloc", changed([](Bytes& i) { Set16(i, 0x40 + 6, 2), SetSection(i, 1, ".reloc", 0, 0, 0, 0); }),
       "resource directory lies in no section's data"},
      {"data behind the last section", changed([](Bytes& i) { i.push_back(0); }), "data behind its last section"},
      {"a signed stub", changed([](Bytes& i) { Set32(i, Optional + PeLayout::Directories + 36, 8); }), "stub is signed"},
      {".reloc elsewhere", changed([](Bytes& i) { Set32(i, Table + 80 + 12, 0x9000); }),
       ".reloc is not its relocation directory right behind .rsrc"},
      {".text reaching into .rsrc", changed([](Bytes& i) { Set32(i, Table + 16, 0x400); }),
       "section .text has raw data behind the start of .rsrc"},
      {".text placed beyond the file", changed([](Bytes& i) { Set32(i, Table + 16, 0), Set32(i, Table + 20, 0x100000); }),
       "section .text has raw data behind the start of .rsrc"},
  };
  for (const auto& row : rows) {
    Bytes image = row.Image;
    const std::string error = InputErrorOf([&] { ReplaceImageResources(image, Tree(10)); });
    EXPECT_NE(error.find(row.Message), std::string::npos) << row.What << ": " << error;
    EXPECT_EQ(image, row.Image) << row.What;
  }
  EXPECT_THROW(ReadImageResources(changed([](Bytes& i) { Set16(i, 0x400 + 14, 500); })), InputError);
}
}  // namespace
