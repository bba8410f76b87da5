#include "pe/image_resources.h"

#include "base/failure.h"
#include "pe/pe_image.h"

namespace {
constexpr unsigned ResourceDirectory = 2, RelocationDirectory = 5;

// The index of the section that holds the resource directory, -1 when there is none.
int ResourceSection(const Bytes& image, const PeLayout& layout) {
  const std::uint32_t rva = layout.DirectoryRva(image, ResourceDirectory);
  if (rva == 0) return -1;
  for (std::size_t i = 0; i < layout.Sections.size(); ++i) {
    const PeSection& section = layout.Sections[i];
    if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.RawSize) return static_cast<int>(i);
  }
  throw InputError("resource directory lies in no section's data");
}
}  // namespace

ResourceTree ReadImageResources(const Bytes& image) {
  const PeLayout layout = ReadPeLayout(image);
  const int index = ResourceSection(image, layout);
  if (index < 0) return {};
  const PeSection& section = layout.Sections[index];
  if (std::uint64_t{section.RawPointer} + section.RawSize > image.size()) {
    throw InputError("resource section runs past the end of the file");
  }
  const std::uint32_t start = layout.DirectoryRva(image, ResourceDirectory) - section.VirtualAddress;
  const Bytes data(image.begin() + section.RawPointer + start, image.begin() + section.RawPointer + section.RawSize);
  return ReadResourceTree(data, section.VirtualAddress + start);
}

void ReplaceImageResources(Bytes& image, const ResourceTree& resources) {
  const PeLayout layout = ReadPeLayout(image);
  const std::size_t optional = layout.OptionalHeader;
  const std::uint32_t fileAlignment = Get32(image, optional + PeLayout::FileAlignment);
  const std::uint32_t sectionAlignment = Get32(image, optional + PeLayout::SectionAlignment);
  const int index = ResourceSection(image, layout);
  const std::size_t count = layout.Sections.size();
  if (index < 0) throw InputError("stub has no resource directory to edit");
  const PeSection rsrc = layout.Sections[index];
  const bool relocated = static_cast<std::size_t>(index) + 2 == count;
  if (rsrc.Name != ".rsrc" || layout.DirectoryRva(image, ResourceDirectory) != rsrc.VirtualAddress ||
      (!relocated && static_cast<std::size_t>(index) + 1 != count) ||
      (relocated && layout.Sections[count - 1].Name != ".reloc")) {
    throw InputError("stub's resources are not its .rsrc section followed by nothing or by .reloc alone");
  }
  if (fileAlignment == 0 || sectionAlignment == 0 || (fileAlignment & (fileAlignment - 1)) ||
      (sectionAlignment & (sectionAlignment - 1)) || rsrc.RawSize % fileAlignment) {
    throw InputError("stub's sections are not aligned as a linker aligns them");
  }
  if (CertificateTableOf(image).Size != 0) throw InputError("stub is signed; edit an unsigned stub");
  PeSection reloc;
  if (relocated) {
    reloc = layout.Sections[count - 1];
    if (layout.DirectoryRva(image, RelocationDirectory) != reloc.VirtualAddress ||
        reloc.RawPointer != rsrc.RawPointer + rsrc.RawSize ||
        reloc.VirtualAddress != AlignUp(rsrc.VirtualAddress + rsrc.VirtualSize, sectionAlignment)) {
      throw InputError("stub's .reloc is not its relocation directory right behind .rsrc");
    }
  }
  // The sections in front keep their raw data where it is: it must end where .rsrc begins, or
  // the edited image would end elsewhere than at its last section.
  for (int i = 0; i < index; ++i) {
    const PeSection& front = layout.Sections[i];
    if (std::uint64_t{front.RawPointer} + front.RawSize > rsrc.RawPointer) {
      throw InputError("stub's section " + front.Name + " has raw data behind the start of .rsrc");
    }
  }
  const PeSection& last = layout.Sections[count - 1];
  if (std::uint64_t{last.RawPointer} + last.RawSize != image.size()) {
    throw InputError("stub has data behind its last section; use the bare stub");
  }

  const Bytes tree = WriteResourceTree(resources, rsrc.VirtualAddress);
  const auto treeSize = static_cast<std::uint32_t>(tree.size());
  const std::uint32_t rawSize = AlignUp(treeSize, fileAlignment);
  Bytes edited(image.begin(), image.begin() + rsrc.RawPointer);
  edited.insert(edited.end(), tree.begin(), tree.end());
  edited.resize(rsrc.RawPointer + rawSize);
  Set32(edited, rsrc.HeaderAt + 8, treeSize);
  Set32(edited, rsrc.HeaderAt + 16, rawSize);
  Set32(edited, optional + PeLayout::Directories + 8 * ResourceDirectory + 4, treeSize);
  std::uint32_t imageSize = AlignUp(rsrc.VirtualAddress + treeSize, sectionAlignment);
  if (relocated) {
    edited.insert(edited.end(), image.begin() + reloc.RawPointer, image.begin() + reloc.RawPointer + reloc.RawSize);
    const std::uint32_t address = imageSize;
    Set32(edited, reloc.HeaderAt + 12, address);
    Set32(edited, reloc.HeaderAt + 20, rsrc.RawPointer + rawSize);
    Set32(edited, optional + PeLayout::Directories + 8 * RelocationDirectory, address);
    imageSize = AlignUp(address + reloc.VirtualSize, sectionAlignment);
  }
  Set32(edited, optional + PeLayout::SizeOfImage, imageSize);
  Set32(edited, optional + PeLayout::SizeOfInitializedData,
        Get32(image, optional + PeLayout::SizeOfInitializedData) - rsrc.RawSize + rawSize);
  UpdateCheckSum(edited);
  image = std::move(edited);
}
