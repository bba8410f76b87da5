// EndOfImage over hand-made image headers: where the stub image ends in its file.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "startup/end_of_image.h"
#include "support/test_files.h"

namespace {
constexpr unsigned PeAt = 0x80;
constexpr unsigned SectionsAt = PeAt + 248;

void Put32(Bytes& image, std::size_t at, std::uint32_t value) {
  std::memcpy(&image[at], &value, 4);
}

// An image with "MZ", e_lfanew = PeAt, "PE\0\0" and the sections given as {raw pointer, raw size}.
Bytes ImageWith(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> sections) {
  Bytes image(SectionsAt + 40 * sections.size() + 64, 0);
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 60, PeAt);
  std::memcpy(&image[PeAt], "PE\0\0", 4);
  const auto count = static_cast<std::uint16_t>(sections.size());
  std::memcpy(&image[PeAt + 6], &count, 2);
  std::size_t at = SectionsAt;
  for (const auto& [pointer, size] : sections) {
    Put32(image, at + 20, pointer);
    Put32(image, at + 16, size);
    at += 40;
  }
  return image;
}

class EndOfImageTest : public ::testing::Test {
 protected:
  void TearDown() override { ModuleInstance = saved_; }
  std::uint32_t EndOf(Bytes& image) {
    ModuleInstance = image.data();
    return EndOfImage();
  }

 private:
  void* saved_ = ModuleInstance;
};

TEST_F(EndOfImageTest, LargestRawEndOfAnySection) {
  // The largest end need not be the last section's; a section without raw data ends early.
  Bytes image = ImageWith({{0x400, 0x1000}, {0x1400, 0x2200}, {0x3600, 0x200}, {0, 0}});
  EXPECT_EQ(EndOf(image), 0x3800u);
  Bytes reordered = ImageWith({{0x3600, 0x200}, {0x400, 0x1000}});
  EXPECT_EQ(EndOf(reordered), 0x3800u);
}

TEST_F(EndOfImageTest, NotAnImageGivesZero) {
  Bytes noSections = ImageWith({});
  EXPECT_EQ(EndOf(noSections), 0u);

  Bytes noMz = ImageWith({{0x400, 0x200}});
  noMz[1] = 'X';
  EXPECT_EQ(EndOf(noMz), 0u);

  Bytes noPe = ImageWith({{0x400, 0x200}});
  noPe[PeAt + 2] = 'X';  // "PE" followed by anything but two zero bytes
  EXPECT_EQ(EndOf(noPe), 0u);

  ModuleInstance = nullptr;
  EXPECT_EQ(EndOfImage(), 0u);
}
}  // namespace
