// inspect/ holds what info and test find in a combined file: the report (here) and the entries
// as the extractor's own reader lists them.
//
// What sfxpack info finds in a combined file, gathered once and printed as "key: value" lines or
// as one JSON object, so that both forms hold the same facts.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// One fact in both its forms.
struct InfoFact {
  std::string Key;
  std::string Text;  // the text form's value, after "key: " (or "key=" in an entry's line)
  std::string Json;  // the JSON form's value
};

using InfoFacts = std::vector<InfoFact>;

struct InfoReport {
  InfoFacts Facts;                 // in the order the text form prints them
  std::vector<InfoFacts> Entries;  // each listed entry's fields
  std::vector<std::string> Skipped;  // texts of the entries the reader refused
  bool Listed = false;             // the entries were read (not when the reader failed)
};

// A number.
InfoFact NumberFact(const std::string& key, std::uint64_t value);
// A text: escaped in the text form (text_escape.h), a JSON string in the other.
InfoFact TextFact(const std::string& key, const std::string& text);
// yes or no; true or false.
InfoFact YesNoFact(const std::string& key, bool value);
// A number with the names of its set bits: "SHOWN (NAMES)" in the text form, {"value": N,
// "names": [...]} in JSON, the names being the space-separated words of names.
InfoFact BitsFact(const std::string& key, std::uint64_t value, const std::string& shown, const std::string& names);
// A number with the name of its value: "SHOWN (NAME)"; {"value": N, "name": NAME}.
InfoFact NamedFact(const std::string& key, std::uint64_t value, const std::string& shown, const std::string& name);

// The text as a JSON string; bytes that are not part of well-formed UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

// The text form: "key: value" per fact and, once listed, "entries: N", "entry-N: key=value ..."
// per entry and "skipped: TEXT" per refused entry.
void PrintInfoText(const InfoReport& report, std::ostream& out);

// The JSON form: one object with the facts by key, "entries" an array of objects and "skipped"
// an array of strings.
void PrintInfoJson(const InfoReport& report, std::ostream& out);
