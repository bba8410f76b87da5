#include "text/entry_names.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "extract/target_path.h"
#include "strings/code_pages.h"
#include "text/utf8_text.h"

namespace {
constexpr std::size_t LongestName = 500;  // the extractor refuses longer stored names

std::string PartProblem(const std::string& part) {
  if (part.empty()) return "an empty part";
  if (part.find_first_not_of(". ") == std::string::npos) return "a part of only dots or spaces";
  // Colons and backslashes are refused for the whole name already: what the extractor's own
  // check can still refuse here is a device name.
  if (!IsPlainEntryName(part)) return "the device name " + part;
  return "";
}
}  // namespace

std::string NameProblem(const std::string& name) {
  if (name.empty()) return "an empty name";
  if (name.size() > LongestName) return "more than 500 bytes";
  std::vector<char32_t> points;
  if (!DecodeUtf8(name, points)) return "not UTF-8";
  for (const char32_t c : points) {
    if (c < 0x20 || c == 0x7F) return "a control character";
    if (c == '?') return "a question mark";
    if (c == ':') return "a colon";
    if (c == '\\') return "a backslash";
    if (c == '<' || c == '>' || c == '"' || c == '|' || c == '*') {
      return std::string("the character ") + static_cast<char>(c);
    }
  }
  const std::string body = name.ends_with('/') ? name.substr(0, name.size() - 1) : name;
  for (std::size_t start = 0;;) {
    const std::size_t slash = body.find('/', start);
    const std::string problem = PartProblem(body.substr(start, slash - start));
    if (!problem.empty()) return problem;
    if (slash == std::string::npos) return "";
    start = slash + 1;
  }
}

bool FitsWesternCodePage(const std::string& name) {
  std::vector<char32_t> points;
  if (!DecodeUtf8(name, points)) return false;
  // Each character as the stub's host model converts it into the code page, which gives "?"
  // for a character the code page lacks. Windows' own table for 1252 maps the five bytes the
  // code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) to the C1 characters of the same
  // number and back, and so does the model: those fit.
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t size = Utf8PrefixSize(name.substr(at), 1);
    const std::string character = name.substr(at, size);
    if (size > 1 && LegacyText(LegacyAnsiCodePage(), character) == "?") return false;
    at += size;
  }
  return true;
}

bool IsNonAscii(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}
