// pe/ holds the stub's image and the combined file around it: the image (here), the stub's
// resources and their editor (the product's icon, version and manifest level), the combined
// file's layout, Authenticode and signing.
//
// The end of a stub's image, found the way the extractor finds it: the largest raw end of a
// section, with the section table taken 248 bytes behind the PE signature; the section table and
// the checksum as the editor changes them; and the image's Authenticode certificate table, which
// a signer appends at the end of the file.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "base/byte_io.h"

// The image end of the PE file in bytes. InputError when the bytes are not a PE32 file whose
// section table the extractor would read correctly, or when the sections end beyond the data.
std::uint32_t ImageEnd(const Bytes& image);

// Where a signer keeps its signature: the PE CheckSum field, the Certificate Table entry of the
// data directory (file offset and size of the table), and what that entry says. Offset and Size
// are 0 in an unsigned file, and in one whose data directory is too short to have the entry.
struct CertificateTable {
  bool HasEntry = false;
  std::size_t CheckSumField = 0;
  std::size_t EntryField = 0;
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
};

// The certificate table of the PE32 file (its first bytes suffice). InputError when the bytes
// are no PE32 file. Where the entry points is for the caller to check.
CertificateTable CertificateTableOf(const Bytes& image);

// One entry of the section table: HeaderAt is the file offset of its 40 bytes.
struct PeSection {
  std::string Name;
  std::uint32_t VirtualSize = 0, VirtualAddress = 0, RawSize = 0, RawPointer = 0;
  std::size_t HeaderAt = 0;
};

// Offsets into the PE32 optional header, which begins at OptionalHeader.
// value rounded up to a multiple of alignment.
template <typename T>
constexpr T AlignUp(T value, std::type_identity_t<T> alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

struct PeLayout {
  static constexpr std::size_t SizeOfInitializedData = 8, SectionAlignment = 32, FileAlignment = 36,
                               SizeOfImage = 56, CheckSum = 64, DirectoryCount = 92, Directories = 96;
  std::size_t OptionalHeader = 0;
  std::vector<PeSection> Sections;
  // The RVA and size of data directory entry index, 0 and 0 when the directory is shorter.
  std::uint32_t DirectoryRva(const Bytes& image, unsigned index) const;
  std::uint32_t DirectorySize(const Bytes& image, unsigned index) const;
};

// The optional header's place and the section table of the PE32 file, read as ImageEnd reads
// them. InputError as for ImageEnd.
PeLayout ReadPeLayout(const Bytes& image);

// Sets the PE CheckSum field: the file's 16-bit words summed with their carries folded in, the
// field itself counted as 0, plus the file's length.
void UpdateCheckSum(Bytes& image);
