#include "pe/version_info.h"

#include "base/failure.h"
#include "pe/pe_image.h"
#include "text/utf8_text.h"

namespace {
constexpr std::uint16_t TextValue = 1, BinaryValue = 0;
constexpr std::uint32_t FixedSignature = 0xFEEF04BD, FixedStructureVersion = 0x00010000;
constexpr std::uint32_t AllFileFlags = 0x3F, WindowsNt32 = 0x00040004, Application = 1;
constexpr std::size_t FixedInfoSize = 52;
constexpr std::uint16_t Unicode = 1200;
constexpr int DeepestBlock = 4;  // root, StringFileInfo, table, string

void PadTo4(Bytes& bytes) { bytes.resize(AlignUp(bytes.size(), 4)); }

// One block: its head and key, the value, then the children, each on a 4-byte boundary.
Bytes Block(const std::string& key, std::uint16_t type, const Bytes& value, std::uint16_t valueLength,
            const std::vector<Bytes>& children = {}) {
  Bytes block(6);
  for (const char16_t unit : Utf16Of(key)) Append16(block, unit);
  Append16(block, 0);
  PadTo4(block);
  block.insert(block.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    PadTo4(block);
    block.insert(block.end(), child.begin(), child.end());
  }
  if (block.size() > 0xFFFF) throw InputError("version information is longer than 64 KB");
  Set16(block, 0, static_cast<std::uint16_t>(block.size()));
  Set16(block, 2, valueLength);
  Set16(block, 4, type);
  return block;
}

Bytes TextBlock(const std::string& key, const std::string& text) {
  Bytes value;
  const std::u16string units = Utf16Of(text);
  for (const char16_t unit : units) Append16(value, unit);
  Append16(value, 0);
  return Block(key, TextValue, value, static_cast<std::uint16_t>(units.size() + 1));
}

std::uint32_t High(const VersionNumber& v) { return std::uint32_t{v[0]} << 16 | v[1]; }
std::uint32_t Low(const VersionNumber& v) { return std::uint32_t{v[2]} << 16 | v[3]; }

struct ReadBlock {
  std::string Key;
  std::uint16_t Type = 0;
  Bytes Value;
  std::vector<ReadBlock> Children;
};

ReadBlock Read(const Bytes& data, std::size_t at, std::size_t end, int depth) {
  const std::size_t length = Get16(data, at);
  if (depth > DeepestBlock || length < 6 || length > end - at) throw InputError("version resource has a damaged block");
  const std::size_t blockEnd = at + length;
  ReadBlock block;
  block.Type = Get16(data, at + 4);
  std::u16string key;
  std::size_t p = at + 6;
  for (; p + 2 <= blockEnd && Get16(data, p) != 0; p += 2) key += static_cast<char16_t>(Get16(data, p));
  if (p + 2 > blockEnd) throw InputError("version resource has a key without its end");
  block.Key = Utf8Of(key);
  p = AlignUp(p + 2, 4);
  std::size_t valueBytes = Get16(data, at + 2) * (block.Type == TextValue ? 2u : 1u);
  if (p > blockEnd || valueBytes > blockEnd - p) {
    if (block.Type != TextValue) throw InputError("version resource has a value beyond its block");
    valueBytes = p > blockEnd ? 0 : blockEnd - p;
  }
  block.Value.assign(data.begin() + p, data.begin() + p + valueBytes);
  for (p = AlignUp(p + valueBytes, 4); p + 6 <= blockEnd;) {
    block.Children.push_back(Read(data, p, blockEnd, depth + 1));
    p = AlignUp(p + Get16(data, p), 4);
  }
  return block;
}

// Whether the text names a %VARIABLE% that the extractor would expand.
bool HoldsVariable(const std::string& text) {
  for (std::size_t open = text.find('%'); open != std::string::npos;) {
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string::npos) return false;
    if (close > open + 1) return true;
    open = close;
  }
  return false;
}

std::string TextOf(const Bytes& value) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) units += static_cast<char16_t>(Get16(value, i));
  while (!units.empty() && units.back() == 0) units.pop_back();
  return Utf8Of(units);
}
}  // namespace

VersionNumber ParseVersion(const std::string& text, const std::string& setting) {
  VersionNumber version{};
  std::size_t part = 0, start = 0;
  while (true) {
    const std::size_t dot = std::min(text.find('.', start), text.size());
    const std::string digits = text.substr(start, dot - start);
    if (part == version.size() || digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos || std::stoul(digits) > 0xFFFF) {
      throw UsageError(setting + " " + text + " is not a version: one to four numbers of 0 to 65535 "
                       "separated by dots, such as 2.5.1");
    }
    version[part++] = static_cast<std::uint16_t>(std::stoul(digits));
    if (dot == text.size()) return version;
    start = dot + 1;
  }
}

std::string VersionText(const VersionNumber& v) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

bool VersionSettings::Given() const {
  return Company || ProductName || ProductVersion || FileVersion || FileDescription || Copyright;
}

VersionInfo VersionInfoOf(const VersionSettings& settings, const std::string& caption, const std::string& fileName) {
  VersionInfo info;
  const std::optional<std::string> fileVersion = settings.FileVersion ? settings.FileVersion : settings.ProductVersion;
  const std::optional<std::string> productVersion = settings.ProductVersion ? settings.ProductVersion : settings.FileVersion;
  if (fileVersion) info.FileVersion = ParseVersion(*fileVersion, "--file-version");
  if (productVersion) info.ProductVersion = ParseVersion(*productVersion, "--product-version");
  std::optional<std::string> description = settings.FileDescription;
  if (!description && !caption.empty() && !HoldsVariable(caption)) description = caption;
  const std::optional<std::string> originalName = fileName;
  const std::pair<const char*, const std::optional<std::string>*> strings[] = {
      {"CompanyName", &settings.Company},       {"FileDescription", &description},
      {"FileVersion", &fileVersion},            {"LegalCopyright", &settings.Copyright},
      {"OriginalFilename", &originalName},      {"ProductName", &settings.ProductName},
      {"ProductVersion", &productVersion}};
  for (const auto& [name, value] : strings) {
    if (*value && !(*value)->empty()) info.Strings.emplace_back(name, **value);
  }
  return info;
}

Bytes EncodeVersionInfo(const VersionInfo& info) {
  Bytes fixed;
  for (const std::uint32_t field :
       {FixedSignature, FixedStructureVersion, High(info.FileVersion), Low(info.FileVersion),
        High(info.ProductVersion), Low(info.ProductVersion), AllFileFlags, 0u, WindowsNt32, Application, 0u, 0u, 0u}) {
    Append32(fixed, field);
  }
  std::vector<Bytes> strings;
  for (const auto& [name, text] : info.Strings) strings.push_back(TextBlock(name, text));
  Bytes translation;
  Append16(translation, VersionLanguage);
  Append16(translation, Unicode);
  return Block("VS_VERSION_INFO", BinaryValue, fixed, FixedInfoSize,
               {Block("StringFileInfo", TextValue, {}, 0, {Block("040904B0", TextValue, {}, 0, strings)}),
                Block("VarFileInfo", TextValue, {}, 0, {Block("Translation", BinaryValue, translation, 4)})});
}

VersionInfo DecodeVersionInfo(const Bytes& resource) {
  const ReadBlock root = Read(resource, 0, resource.size(), 1);
  if (root.Key != "VS_VERSION_INFO" || root.Value.size() < FixedInfoSize || Get32(root.Value, 0) != FixedSignature) {
    throw InputError("version resource has no VS_VERSION_INFO with its fixed part");
  }
  VersionInfo info;
  for (const auto& [version, at] : {std::pair{&info.FileVersion, 8}, std::pair{&info.ProductVersion, 16}}) {
    const std::uint32_t high = Get32(root.Value, at), low = Get32(root.Value, at + 4);
    *version = {static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high),
                static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low)};
  }
  for (const ReadBlock& child : root.Children) {
    if (child.Key != "StringFileInfo" || child.Children.empty()) continue;
    for (const ReadBlock& string : child.Children[0].Children) info.Strings.emplace_back(string.Key, TextOf(string.Value));
    break;
  }
  return info;
}
