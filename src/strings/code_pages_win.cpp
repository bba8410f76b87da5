#include <windows.h>

#include "strings/code_pages.h"

// GetACP would be one more import: the conversion of "ü" in UTF-8 (C3 BC) tells the same. No
// other ANSI code page turns these two bytes into the one character U+00FC: single-byte code
// pages give two characters, the double-byte ones a character of their own script.
bool AnsiIsUtf8() {
  WCHAR unit = 0;
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xC3\xBC", 2, &unit, 1) == 1 &&
         unit == 0xFC;
}

namespace {
// The locale's code page of the kind, or otherwise where UTF-8 is not in force.
unsigned LocaleCodePage(LCTYPE kind, unsigned otherwise) {
  DWORD codePage = 0;
  if (!AnsiIsUtf8() ||
      GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, kind | LOCALE_RETURN_NUMBER,
                     reinterpret_cast<LPSTR>(&codePage), sizeof codePage) == 0)
    return otherwise;
  return codePage;
}
}  // namespace

unsigned LegacyAnsiCodePage() { return LocaleCodePage(LOCALE_IDEFAULTANSICODEPAGE, 0); }
unsigned LegacyOemCodePage() { return LocaleCodePage(LOCALE_IDEFAULTCODEPAGE, CP_OEMCP); }

bool IsNonAsciiUtf8(const char* text, int length) {
  // Valid UTF-8 with fewer characters than bytes.
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
  return units > 0 && units < length;
}

std::string LegacyText(unsigned codePage, const std::string& text) {
  WCHAR wide[161];  // 80 characters, each of them a surrogate pair at most, and the NUL
  char bytes[2 * 161];  // two bytes for each unit at most in a legacy code page
  int size = 0;
  if (codePage > CodePageOem) {
    const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, 161);
    size = WideCharToMultiByte(codePage, 0, wide, units, bytes, sizeof bytes, nullptr, nullptr);
  }
  return std::string(bytes, size > 0 ? size - 1 : 0);
}

ConversionFlags FlagsFor(unsigned sourceCodePage, bool intoUtf8, bool strict) {
  ConversionFlags flags{0, 0, !intoUtf8 && strict};
  if (strict && sourceCodePage == CP_UTF8) flags.ToWide = MB_ERR_INVALID_CHARS;
  if (strict) flags.FromWide = intoUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  return flags;
}
