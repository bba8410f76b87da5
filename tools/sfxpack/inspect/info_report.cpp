#include "inspect/info_report.h"

#include <cstdio>

#include "text/text_escape.h"
#include "text/utf8_text.h"

namespace {
// The length of the UTF-8 sequence that the lead byte begins, 1 for a byte that begins none.
std::size_t SequenceLength(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The facts as one JSON object, a key a line, indented by indent; no line break after it.
void PrintJsonObject(const InfoFacts& facts, std::ostream& out, const char* indent) {
  out << "{";
  const char* separator = "\n";
  for (const InfoFact& fact : facts) {
    out << separator << indent << "  " << JsonString(fact.Key) << ": " << fact.Json;
    separator = ",\n";
  }
  out << "\n" << indent << "}";
}
}  // namespace

InfoFact NumberFact(const std::string& key, std::uint64_t value) {
  return {key, std::to_string(value), std::to_string(value)};
}

InfoFact TextFact(const std::string& key, const std::string& text) {
  return {key, LineText(text), JsonString(text)};
}

InfoFact YesNoFact(const std::string& key, bool value) {
  return {key, value ? "yes" : "no", value ? "true" : "false"};
}

InfoFact BitsFact(const std::string& key, std::uint64_t value, const std::string& shown, const std::string& names) {
  std::string list;
  std::size_t start = 0;
  while (start < names.size()) {
    std::size_t end = names.find(' ', start);
    if (end == std::string::npos) end = names.size();
    list += (list.empty() ? "" : ", ") + JsonString(names.substr(start, end - start));
    start = end + 1;
  }
  return {key, shown + " (" + names + ")", "{\"value\": " + std::to_string(value) + ", \"names\": [" + list + "]}"};
}

InfoFact NamedFact(const std::string& key, std::uint64_t value, const std::string& shown, const std::string& name) {
  return {key, shown + " (" + name + ")",
          "{\"value\": " + std::to_string(value) + ", \"name\": " + JsonString(name) + "}"};
}

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = SequenceLength(c);
      if (length > 1 && DecodeUtf8(text.substr(i, length), points)) {
        json += text.substr(i, length);
        i += length;
      } else {
        json += "\\ufffd";
        ++i;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      json += escape;
    } else {
      json += static_cast<char>(c);
    }
    ++i;
  }
  return json + "\"";
}

void PrintInfoText(const InfoReport& report, std::ostream& out) {
  for (const InfoFact& fact : report.Facts) out << fact.Key << ": " << fact.Text << "\n";
  if (!report.Listed) return;
  out << "entries: " << report.Entries.size() << "\n";
  int number = 0;
  for (const InfoFacts& entry : report.Entries) {
    out << "entry-" << ++number << ":";
    for (const InfoFact& field : entry) out << " " << field.Key << "=" << field.Text;
    out << "\n";
  }
  for (const std::string& text : report.Skipped) out << "skipped: " << LineText(text) << "\n";
}

void PrintInfoJson(const InfoReport& report, std::ostream& out) {
  out << "{\n";
  for (const InfoFact& fact : report.Facts) out << "  " << JsonString(fact.Key) << ": " << fact.Json << ",\n";
  out << "  \"entries\": [";
  const char* separator = "\n    ";
  for (const InfoFacts& entry : report.Entries) {
    out << separator;
    PrintJsonObject(entry, out, "    ");
    separator = ",\n    ";
  }
  out << (report.Entries.empty() ? "" : "\n  ") << "],\n  \"skipped\": [";
  separator = "";
  for (const std::string& text : report.Skipped) {
    out << separator << JsonString(text);
    separator = ", ";
  }
  out << "]\n}\n";
}
