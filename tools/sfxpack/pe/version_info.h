// The version resource (RT_VERSION 1) that Explorer's properties and deployment tools read:
// fixed file and product versions, and Unicode strings in one translation, US English in code
// page 1200.
//
// Format: VS_VERSIONINFO is a tree of blocks, each a 16-bit length (the block's bytes with its
// children), the value's length (in UTF-16 units for a text, else in bytes), a type (1 text, 0
// binary) and a NUL-terminated UTF-16 key, then its value and its children, each of these on a
// 4-byte boundary. The root "VS_VERSION_INFO" has the 52-byte VS_FIXEDFILEINFO as its value and
// the children "StringFileInfo" (a table "040904B0" of the strings) and "VarFileInfo" (its
// "Translation", language 0x0409 and code page 1200).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_io.h"

// US English: the language of the version resource and of its one translation.
constexpr std::uint16_t VersionLanguage = 0x0409;

using VersionNumber = std::array<std::uint16_t, 4>;

// A VERSION of one to four dot-separated numbers of 0 to 65535, the missing ones 0. UsageError
// naming the setting otherwise.
VersionNumber ParseVersion(const std::string& text, const std::string& setting);

// "2.5.1.0".
std::string VersionText(const VersionNumber& version);

struct VersionInfo {
  VersionNumber FileVersion{}, ProductVersion{};
  std::vector<std::pair<std::string, std::string>> Strings;  // name and UTF-8 text, in order
  bool operator==(const VersionInfo&) const = default;
};

// What create's settings say of the version resource; nothing given writes none.
struct VersionSettings {
  std::optional<std::string> Company, ProductName, ProductVersion, FileVersion, FileDescription, Copyright;
  bool Given() const;
  bool operator==(const VersionSettings&) const = default;
};

// The version information for the settings of a combined file named fileName whose caption is
// caption ("" when not set). A version given alone stands for the other too; without either the
// fixed versions are 0.0.0.0 and the version strings are left out. FileDescription falls back
// on the caption unless it holds a %VARIABLE%. OriginalFilename is fileName.
VersionInfo VersionInfoOf(const VersionSettings& settings, const std::string& caption, const std::string& fileName);

// VS_VERSIONINFO with the versions and the strings, holding no dates.
Bytes EncodeVersionInfo(const VersionInfo& info);

// The versions and the strings of the first string table of VS_VERSIONINFO. InputError when the
// bytes are no version resource.
VersionInfo DecodeVersionInfo(const Bytes& resource);
