/*
 * Parses catalogue text, one "ID<TAB>text" per line, and packs a catalogue into a compressed block
 * for one language. ParseCatalogue yields checked entries, which EncodeTextBlock serialises with
 * EncodeStringBlock and deflates. The parser refuses bad input instead of dropping it, and its
 * errors carry the line number.
 */
#include "header/text_block.h"

#include "zip/deflate.h"
#include "base/failure.h"
#include "text/text_escape.h"
#include "text/utf8_text.h"

namespace {
// One line "ID<TAB>text" into the entries.
void ParseCatalogueLine(const std::string& line, StringEntries& entries) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string::npos) throw InputError("expected ID<TAB>text");
  const std::string id = line.substr(0, tab);
  // The limit of three digits is tested before std::stoi, which therefore cannot overflow. Leading
  // zeros are allowed: "007" is id 7.
  if (id.empty() || id.size() > 3 || id.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(id) < 1 || std::stoi(id) > 255) {
    throw InputError("id '" + id + "' is not a number 1..255");
  }
  const int number = std::stoi(id);
  // Only the first tab separates; later ones belong to the text. Unescaping comes before the
  // checks, so the length limit applies to the text as stored.
  const std::string text = UnescapeText(line.substr(tab + 1));
  if (text.empty()) throw InputError("id " + id + " has an empty text (leave the id out instead)");
  CheckStorableText(text, "id " + id);
  // The number is the key, so "7" and "007" count as the same id given twice.
  if (!entries.emplace(number, text).second) throw InputError("id " + id + " given twice");
}
}  // namespace

StringEntries ParseCatalogue(const std::string& text) {
  StringEntries entries;
  int lineNumber = 0;
  for (const std::string& line : TextLines(text)) {
    // Counted before blank and comment lines are skipped, so that the number matches the line in
    // the file.
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    try {
      ParseCatalogueLine(line, entries);
    } catch (const InputError& error) {
      throw InputError("line " + std::to_string(lineNumber) + ": " + error.what());
    }
  }
  return entries;
}

Bytes EncodeTextBlock(const StringEntries& entries, std::uint16_t language) {
  if (language == 0) throw InputError("language id 0 is not valid");
  const Bytes block = EncodeStringBlock(entries);
  if (block.size() > 0xFFFF) {
    throw InputError("catalogue of " + std::to_string(block.size()) +
                     " bytes does not fit the 16-bit uncompressed size");
  }
  const Bytes packed = RawDeflate(block);
  if (packed.size() >= CompressedTextLimit) {
    throw InputError("compressed catalogue is " + std::to_string(packed.size()) +
                     " bytes; the extractor takes fewer than " + std::to_string(CompressedTextLimit));
  }
  Bytes result;
  // The head is 10 bytes: language, compressed size and uncompressed size (2 each), then the
  // CRC-32 of the unpacked block (4). The casts lose nothing, as both sizes were checked above.
  Append16(result, language);
  Append16(result, static_cast<std::uint16_t>(packed.size()));
  Append16(result, static_cast<std::uint16_t>(block.size()));
  Append32(result, ZipCrc(block));
  result.insert(result.end(), packed.begin(), packed.end());
  return result;
}
