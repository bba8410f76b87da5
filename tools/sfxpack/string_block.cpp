#include "string_block.h"

#include <utility>

#include "failure.h"
#include "strings/FWSFXStrings19.h"

namespace {
// The number of UTF-16 units of valid UTF-8, or -1 for malformed input (overlong forms,
// surrogates and values above U+10FFFF included).
long Utf16Units(const std::string& text) {
  long units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    unsigned length;
    std::uint32_t value;
    if (lead < 0x80) { length = 1; value = lead; }
    else if ((lead & 0xE0) == 0xC0) { length = 2; value = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; value = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; value = lead & 0x07; }
    else return -1;
    if (text.size() - i < length) return -1;
    for (unsigned k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return -1;
      value = value << 6 | (next & 0x3F);
    }
    static constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < Smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return -1;
    }
    units += value >= 0x10000 ? 2 : 1;
    i += length;
  }
  return units;
}
}  // namespace

void CheckStorableText(const std::string& text, const std::string& what) {
  // A NUL would end the stored text early, and the byte after it would be read as the next id.
  if (text.find('\0') != std::string::npos) throw InputError(what + " contains a NUL character");
  const long units = Utf16Units(text);
  if (units < 0) throw InputError(what + " is not valid UTF-8");
  // The cast relies on the check above: -1 would turn into a huge number.
  if (static_cast<std::size_t>(units) > LongestTextUnits) {
    throw InputError(what + " is too long: " + std::to_string(units) +
                     " UTF-16 units, the extractor reads at most " +
                     std::to_string(LongestTextUnits));
  }
}

Bytes EncodeStringBlock(const StringEntries& entries) {
  Bytes block;
  for (const auto& [id, text] : entries) {
    if (id < 1 || id > 255) throw InputError("string id " + std::to_string(id) + " is not 1..255");
    if (text.empty()) continue;
    // The single entry 1, "Hi" is stored as 01 48 69 00, and the closing byte adds another 00.
    block.push_back(static_cast<std::uint8_t>(id));
    block.insert(block.end(), text.begin(), text.end());
    block.push_back(0);
  }
  block.push_back(0);
  return block;
}

StringEntries DecodeStringBlock(const Bytes& block) {
  // The extractor's own lookup, id by id (on the host its conversion keeps the UTF-8 bytes).
  const CatalogueBlock view{const_cast<std::uint8_t*>(block.data()),
                            static_cast<std::uint32_t>(block.size())};
  StringEntries entries;
  for (int id = 1; id <= 255; ++id) {
    std::string text = LookupString(view, static_cast<unsigned>(id));
    if (!text.empty()) entries.emplace(id, std::move(text));
  }
  return entries;
}
