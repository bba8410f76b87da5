/*
 * Looks up message texts in memory blocks that hold a number byte, a UTF-8 text and a NUL per
 * entry, with a zero number as end mark. MessageText tries LanguageCatalogue first and falls back
 * to DefaultCatalogue. When it needs the default texts and they are not loaded, it ends the
 * program.
 */
#include <cstring>

#include "strings/FWSFXStrings19.h"

CatalogueBlock DefaultCatalogue;
CatalogueBlock LanguageCatalogue;

std::string LookupString(const CatalogueBlock& block, unsigned id) {
  // Only the low eight bits count: 257 finds message 1, and 256 becomes 0 and finds nothing.
  const std::uint8_t wanted = static_cast<std::uint8_t>(id);
  if (block.Bytes == nullptr || wanted == 0) return std::string();
  const std::uint8_t* p = block.Bytes;
  const std::uint8_t* end = block.Bytes + block.Size;
  while (p < end && *p != 0) {
    const bool found = *p == wanted;
    const std::uint8_t* text = ++p;
    while (p < end && *p != 0) ++p;
    if (found) {
      // Copy so that the conversion reads a NUL-terminated text even at the block's end.
      std::string utf8(reinterpret_cast<const char*>(text), static_cast<std::size_t>(p - text));
      return ToAnsi(65001, utf8.c_str(), -1, false);
    }
    ++p;  // past the NUL
  }
  return std::string();
}

std::string MessageText(unsigned id) {
  if (LanguageCatalogue.Bytes != nullptr) {
    std::string text = LookupString(LanguageCatalogue, id);
    if (!text.empty()) return text;
  }
  if (DefaultCatalogue.Bytes != nullptr) return LookupString(DefaultCatalogue, id);
  // ShowError would call MessageText for its caption and come back here without end.
  ShowMessageBox(nullptr, "Missing resource!", "Calloway SFX", BoxIconError);
  EndProgram(2);
}
