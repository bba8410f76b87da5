/*
 * Checks, writes and reads string blocks, the id-and-text lists behind both the header strings and
 * the catalogues. CheckStorableText is separate from EncodeStringBlock, which does not call it, so
 * callers check each text first. Decoding goes through the extractor's own LookupString, so it
 * yields what that lookup finds.
 */
#include "header/string_block.h"

#include <utility>
#include <vector>

#include "base/failure.h"
#include "strings/FWSFXStrings19.h"
#include "text/utf8_text.h"

namespace {
// The number of UTF-16 units of valid UTF-8, or -1 for malformed input.
long Utf16Units(const std::string& text) {
  std::vector<char32_t> points;
  if (!DecodeUtf8(text, points)) return -1;
  long units = 0;
  // A code point from 0x10000 up takes a surrogate pair in UTF-16, so a letter followed by an
  // emoji counts as 3 units.
  for (const char32_t point : points) units += point >= 0x10000 ? 2 : 1;
  return units;
}
}  // namespace

void CheckStorableText(const std::string& text, const std::string& what) {
  if (text.find('\0') != std::string::npos) throw InputError(what + " contains a NUL character");
  const long units = Utf16Units(text);
  // Must come before the cast below, which would turn -1 into a huge length and report malformed
  // text as too long.
  if (units < 0) throw InputError(what + " is not valid UTF-8");
  if (static_cast<std::size_t>(units) > LongestTextUnits) {
    throw InputError(what + " is too long: " + std::to_string(units) +
                     " UTF-16 units, the extractor reads at most " +
                     std::to_string(LongestTextUnits));
  }
}

Bytes EncodeStringBlock(const StringEntries& entries) {
  Bytes block;
  for (const auto& [id, text] : entries) {
    // Id 0 would be read as the end of the block, and anything above 255 would be cut to another
    // id by the one-byte cast.
    if (id < 1 || id > 255) throw InputError("string id " + std::to_string(id) + " is not 1..255");
    if (text.empty()) continue;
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
