#include "startup/end_of_image.h"

#include <cstring>

#include "startup/FWSFXVars19.h"
#include "startup/little_endian.h"

namespace {
// Image header layout: e_lfanew at 60 in the DOS header; behind the "PE\0\0" signature the
// 20-byte file header (section count at 2 in it), a 224-byte optional header, then the section
// table of 40-byte entries (SizeOfRawData at 16, PointerToRawData at 20).
constexpr unsigned NewHeaderOffsetAt = 60;
constexpr unsigned SectionCountAt = 6;
constexpr unsigned SectionTableAt = 248;
constexpr unsigned SectionEntrySize = 40;
constexpr unsigned RawSizeAt = 16;
constexpr unsigned RawPointerAt = 20;

}  // namespace

std::uint32_t EndOfImage() {
  const auto* image = static_cast<const std::uint8_t*>(ModuleInstance);
  if (image == nullptr || image[0] != 'M' || image[1] != 'Z') return 0;
  const std::uint8_t* pe = image + LittleU32(image + NewHeaderOffsetAt);
  if (std::memcmp(pe, "PE\0\0", 4) != 0) return 0;
  const unsigned sections = LittleU16(pe + SectionCountAt);
  std::uint32_t end = 0;
  for (unsigned i = 0; i < sections; ++i) {
    const std::uint8_t* section = pe + SectionTableAt + i * SectionEntrySize;
    const std::uint32_t sectionEnd = LittleU32(section + RawPointerAt) + LittleU32(section + RawSizeAt);
    if (sectionEnd > end) end = sectionEnd;
  }
  return end;
}
