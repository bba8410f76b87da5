#include "pe/pe_image.h"

#include <algorithm>

#include "base/failure.h"

namespace {
constexpr std::size_t SignatureOffsetField = 60;  // e_lfanew
constexpr std::size_t SectionTableDistance = 248;  // signature, file header, PE32 optional header
constexpr std::uint16_t Pe32OptionalHeaderSize = 224;
constexpr std::size_t SectionEntrySize = 40;
// Within the PE32 optional header, which begins 24 bytes behind the signature.
constexpr std::size_t OptionalHeaderDistance = 24;
constexpr unsigned CertificateEntryIndex = 4;

// The position of the PE signature of a PE32 file whose section table the extractor reads.
std::size_t Pe32Signature(const Bytes& image) {
  if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') {
    throw InputError("not a PE file (no MZ header)");
  }
  const std::size_t pe = Get32(image, SignatureOffsetField);
  if (pe > image.size() || image.size() - pe < SectionTableDistance ||
      Get32(image, pe) != 0x00004550) {
    throw InputError("not a PE file (no PE signature)");
  }
  if (Get16(image, pe + 20) != Pe32OptionalHeaderSize) {
    throw InputError("optional header is not the 224 bytes of PE32; the extractor would misread "
                     "its section table");
  }
  return pe;
}
}  // namespace

PeLayout ReadPeLayout(const Bytes& image) {
  const std::size_t pe = Pe32Signature(image);
  const unsigned sections = Get16(image, pe + 6);
  const std::size_t table = pe + SectionTableDistance;
  if ((image.size() - table) / SectionEntrySize < sections) {
    throw InputError("section table runs past the end of the file");
  }
  PeLayout layout;
  layout.OptionalHeader = pe + OptionalHeaderDistance;
  for (unsigned i = 0; i < sections; ++i) {
    const std::size_t entry = table + i * SectionEntrySize;
    PeSection section;
    section.Name.assign(reinterpret_cast<const char*>(&image[entry]), 8);
    section.Name.resize(section.Name.find('\0') == std::string::npos ? 8 : section.Name.find('\0'));
    section.VirtualSize = Get32(image, entry + 8);
    section.VirtualAddress = Get32(image, entry + 12);
    section.RawSize = Get32(image, entry + 16);
    section.RawPointer = Get32(image, entry + 20);
    section.HeaderAt = entry;
    layout.Sections.push_back(section);
  }
  return layout;
}

std::uint32_t PeLayout::DirectoryRva(const Bytes& image, unsigned index) const {
  if (Get32(image, OptionalHeader + DirectoryCount) <= index) return 0;
  return Get32(image, OptionalHeader + Directories + 8 * index);
}

std::uint32_t PeLayout::DirectorySize(const Bytes& image, unsigned index) const {
  if (Get32(image, OptionalHeader + DirectoryCount) <= index) return 0;
  return Get32(image, OptionalHeader + Directories + 8 * index + 4);
}

std::uint32_t ImageEnd(const Bytes& image) {
  std::uint64_t end = 0;
  for (const PeSection& section : ReadPeLayout(image).Sections) {
    end = std::max<std::uint64_t>(end, std::uint64_t{section.RawPointer} + section.RawSize);
  }
  if (end == 0) throw InputError("PE file has no section data");
  if (end > image.size()) {
    throw InputError("sections end at " + std::to_string(end) + ", beyond the file's " +
                     std::to_string(image.size()) + " bytes");
  }
  return static_cast<std::uint32_t>(end);
}

void UpdateCheckSum(Bytes& image) {
  const std::size_t field = Pe32Signature(image) + OptionalHeaderDistance + PeLayout::CheckSum;
  Set32(image, field, 0);
  std::uint32_t total = 0;
  for (std::size_t i = 0; i < image.size(); i += 2) {
    total += image[i] | (i + 1 < image.size() ? image[i + 1] << 8 : 0);
    total = (total & 0xFFFF) + (total >> 16);
  }
  Set32(image, field, (total & 0xFFFF) + static_cast<std::uint32_t>(image.size()));
}

CertificateTable CertificateTableOf(const Bytes& image) {
  const std::size_t optional = Pe32Signature(image) + OptionalHeaderDistance;
  CertificateTable table;
  if (Get32(image, optional + PeLayout::DirectoryCount) <= CertificateEntryIndex) return table;
  table.HasEntry = true;
  table.CheckSumField = optional + PeLayout::CheckSum;
  table.EntryField = optional + PeLayout::Directories + 8 * CertificateEntryIndex;
  table.Offset = Get32(image, table.EntryField);
  table.Size = Get32(image, table.EntryField + 4);
  return table;
}
