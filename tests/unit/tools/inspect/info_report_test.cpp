// The two forms of info's texts: as they are but for what breaks a line in the text form, as
// JSON takes them in the other, whatever bytes a name or header string holds.
#include <gtest/gtest.h>

#include "inspect/info_report.h"

namespace {
TEST(InfoReport, JsonStringsAreValidUtf8Json) {
  const struct {
    std::string Text, Json, What;
  } cases[] = {
      {"plain", "\"plain\"", "ASCII as it is"},
      {"a\"b\\c", "\"a\\\"b\\\\c\"", "quote and backslash escaped"},
      {"l1\r\nl2\t\x01\x7F", "\"l1\\u000d\\u000al2\\u0009\\u0001\\u007f\"", "control characters as \\u"},
      {"Größe €", "\"Größe €\"", "UTF-8 as it is"},
      {"a\xFF" "b", "\"a\\ufffdb\"", "a stray byte"},
      {"\xC3", "\"\\ufffd\"", "a sequence cut at the end"},
      {"\xE2\x82" "x", "\"\\ufffd\\ufffdx\"", "a sequence cut inside"},
      {"\xC0\xAF", "\"\\ufffd\\ufffd\"", "an overlong form"},
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\"", "a surrogate"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.Text), c.Json) << c.What;
}

TEST(InfoReport, TextFormShowsTextsAsTheyAreButForLineBreaks) {
  const struct {
    std::string Text, Shown, What;
  } cases[] = {
      {"%ProgramFiles%\\Product", "%ProgramFiles%\\Product", "one backslash stays one"},
      {"\\\\server\\x\\", "\\\\server\\x\\", "and two stay two"},
      {"a\r\nb\tc\x01\x7F", "a\\r\\nb\\tc\\x01\\x7F", "control characters escaped"},
      {"Größe €", "Größe €", "UTF-8 as it is"},
  };
  for (const auto& c : cases) {
    const InfoFact fact = TextFact("run", c.Text);
    EXPECT_EQ(fact.Text, c.Shown) << c.What;
    EXPECT_EQ(fact.Json, JsonString(c.Text)) << c.What;
  }
}
}  // namespace
