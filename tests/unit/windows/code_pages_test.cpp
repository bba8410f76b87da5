// The conversions between the code pages: the flags each conversion is given (Windows refuses
// some into UTF-8 that Wine lets pass), and the texts that come out in the UTF-8 code page, which
// the test executable's manifest asks for as the stub's does.
#include <windows.h>

#include <gtest/gtest.h>

#include "strings/FWSFXStrings19.h"
#include "strings/code_pages.h"

namespace {
TEST(CodePages, FlagsOfEachConversion) {
  const struct {
    unsigned Source;
    bool IntoUtf8, Strict;
    ConversionFlags Expected;
    const char* Shows;
  } cases[] = {
      {CP_UTF8, true, true, {MB_ERR_INVALID_CHARS, WC_ERR_INVALID_CHARS, false},
       "a UTF-8 name into UTF-8: bad bytes and characters fail, no best-fit flag, no default query"},
      {CP_UTF8, false, true, {MB_ERR_INVALID_CHARS, WC_NO_BEST_FIT_CHARS, true},
       "a UTF-8 name into a legacy ANSI code page: no best fit, the default character asked"},
      {437, true, true, {0, WC_ERR_INVALID_CHARS, false}, "an OEM name into UTF-8"},
      {CP_OEMCP, false, true, {0, WC_NO_BEST_FIT_CHARS, true}, "an OEM name into ANSI"},
      {1252, true, true, {0, WC_ERR_INVALID_CHARS, false}, "a raw name read as 1252"},
      {CP_UTF8, true, false, {0, 0, false}, "a catalogue text into UTF-8"},
      {CP_UTF8, false, false, {0, 0, false}, "a catalogue text into ANSI, best fit allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shows);
    const ConversionFlags flags = FlagsFor(c.Source, c.IntoUtf8, c.Strict);
    EXPECT_EQ(flags.ToWide, c.Expected.ToWide);
    EXPECT_EQ(flags.FromWide, c.Expected.FromWide);
    EXPECT_EQ(flags.AsksDefault, c.Expected.AsksDefault);
    // Windows refuses either of these into CP_UTF8 with ERROR_INVALID_PARAMETER.
    if (c.IntoUtf8) {
      EXPECT_FALSE((flags.FromWide & WC_NO_BEST_FIT_CHARS) || flags.AsksDefault);
    }
  }
}

TEST(CodePages, TheProcessRunsInUtf8WithTheLocalesLegacyCodePages) {
  ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  EXPECT_TRUE(AnsiIsUtf8());
  EXPECT_EQ(GetOEMCP(), static_cast<UINT>(CP_UTF8)) << "CP_OEMCP reads UTF-8 too";
  // Wine under LANG=C.UTF-8 or de_DE.UTF-8: a Western locale.
  EXPECT_EQ(LegacyAnsiCodePage(), 1252u);
  EXPECT_TRUE(LegacyOemCodePage() == 437u || LegacyOemCodePage() == 850u) << LegacyOemCodePage();
}

TEST(CodePages, NamesComeOutInUtf8) {
  const struct {
    unsigned Source;
    std::string Bytes;
    std::string Expected;
    bool Lossy;
  } cases[] = {
      {CodePageUtf8, "\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt", "\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt", false},
      {CodePageUtf8, "\xFF.txt", "\xEF\xBF\xBD.txt", true},  // not UTF-8: refused, shown with U+FFFD
      {437, "\x81\x9B", "\xC3\xBC\xC2\xA2", false},           // ü ¢
      {850, "\x81\x9B", "\xC3\xBC\xC3\xB8", false},           // ü ø
      {1252, "M\xFCller", "M\xC3\xBCller", false},
      {0, "as it is\xFC", "as it is\xFC", false},
      {CodePageUtf8, std::string(519, 'n'), std::string(519, 'n'), false},
      {CodePageUtf8, std::string(520, 'n'), "", true},  // 520 UTF-16 units do not fit: refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    bool lossy = !c.Lossy;
    EXPECT_EQ(ToAnsi(c.Source, c.Bytes.data(), static_cast<int>(c.Bytes.size()), true, &lossy), c.Expected);
    EXPECT_EQ(lossy, c.Lossy);
  }
}

TEST(CodePages, PasswordsInTheLegacyCodePages) {
  EXPECT_EQ(LegacyText(1252, "M\xC3\xBCller"), "M\xFCller");
  EXPECT_EQ(LegacyText(437, "M\xC3\xBCller"), "M\x81ller");
  EXPECT_EQ(LegacyText(1252, "\xE6\x97\xA5"), "?") << "no form in the code page";
  EXPECT_EQ(LegacyText(0, "M\xC3\xBCller"), "") << "no legacy code page";
  EXPECT_EQ(LegacyText(CodePageOem, "M\xC3\xBCller"), "");
}
}  // namespace
