// The names sfxpack refuses, as the extractor refuses them or Windows cannot create them, and the
// names it only warns about.
#include <gtest/gtest.h>

#include "text/entry_names.h"

namespace {
TEST(EntryNames, ProblemsOfStoredNames) {
  const struct {
    const char* Name;
    const char* Problem;  // part of the text; "" for a good name
  } rows[] = {
      {"docs/readme.txt", ""},
      {"empty folder/", ""},
      {"Grüße/Übung €.txt", ""},
      {".hidden", ""},
      {"con.txt.bak", "device name"},  // Windows takes the part before the first dot
      {"CON", "device name"},
      {"sub/nul.txt", "device name"},
      {"Aux ..", "device name"},
      {"com1", "device name"},
      {"LPT9.log", "device name"},
      {"conin$", "device name"},
      {"CONOUT$.txt", "device name"},
      {"com0", ""},
      {"lpt10", ""},
      {"console", ""},
      {"..", "only dots or spaces"},
      {"a/../b", "only dots or spaces"},
      {"a/ . /b", "only dots or spaces"},
      {"a//b", "an empty part"},
      {"", "an empty name"},
      {"what?", "a question mark"},
      {"c:x", "a colon"},
      {"a\\b", "a backslash"},
      {"a|b", "the character |"},
      {"tab\there", "a control character"},
      {"\xFF\xFE", "not UTF-8"},
      {"\xC0\xAF", "not UTF-8"},  // an overlong slash
  };
  for (const auto& row : rows) {
    const std::string problem = NameProblem(row.Name);
    if (*row.Problem == 0) EXPECT_EQ(problem, "") << row.Name;
    else EXPECT_NE(problem.find(row.Problem), std::string::npos) << row.Name << ": " << problem;
  }
  EXPECT_EQ(NameProblem(std::string(500, 'x')), "");
  EXPECT_EQ(NameProblem(std::string(501, 'x')), "more than 500 bytes");
}

TEST(EntryNames, WesternCodePage) {
  // Windows converts the five bytes 1252 leaves undefined to U+0081, U+008D, U+008F, U+0090 and
  // U+009D and back: names with them fit. U+0080 does not (0x80 is the euro sign).
  for (const char* name : {"plain.txt", "Grüße €.txt", "Œuvre – “quoted” ™.txt", "ÿ", "a?b",
                           "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D.txt"}) {
    EXPECT_TRUE(FitsWesternCodePage(name)) << name;
  }
  for (const char* name : {"ΩΨ.txt", "日本", "Ł", "\xC2\x80", "x\xF0\x9F\x98\x80", "\xC3"}) {
    EXPECT_FALSE(FitsWesternCodePage(name)) << name;
  }
}
}  // namespace
