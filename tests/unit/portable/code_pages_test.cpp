// UTF-8 recognised by its bytes (by Windows' own conversion there, byte by byte on the host), and
// the cut of a UTF-8 text after a number of characters.
#include <gtest/gtest.h>

#include "strings/code_pages.h"

namespace {
TEST(CodePages, NonAsciiUtf8IsRecognisedByItsBytes) {
  const struct {
    std::string Bytes;
    bool Expected;
    const char* Shows;
  } cases[] = {
      {"plain.txt", false, "ASCII alone is not taken for UTF-8"},
      {"M\xC3\xBCller.txt", true, "two-byte form"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", true, "three-byte forms"},
      {"\xF0\x9F\x98\x80.txt", true, "four-byte form beyond the BMP"},
      {"M\xFCller.txt", false, "a code page 1252 byte alone"},
      {"\xC3", false, "cut off"},
      {"\xC0\x80", false, "overlong two-byte form"},
      {"\xE0\x80\x80", false, "overlong three-byte form"},
      {"\xED\xA0\x80", false, "an encoded surrogate"},
      {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
      {"\xE6\x97x", false, "a continuation byte missing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNonAsciiUtf8(c.Bytes.data(), static_cast<int>(c.Bytes.size())), c.Expected) << c.Shows;
  }
}

TEST(CodePages, Utf8PrefixEndsBetweenCharacters) {
  const std::string text = "a\xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80z";  // a, ü, 日, an emoji, z
  const std::size_t sizes[] = {0, 1, 3, 6, 10, 11, 11};
  for (std::size_t count = 0; count < std::size(sizes); ++count) {
    EXPECT_EQ(Utf8PrefixSize(text, count), sizes[count]) << count;
  }
}
}  // namespace
