// The code pages of texts: what the ANSI code page in force is, the legacy ANSI and OEM code
// pages of the system's locale, and UTF-8 recognised by its bytes.
//
// Where the program runs in the UTF-8 code page (its manifest asks for it, and Windows 10 1903
// and later grant it), every ...A call takes and returns UTF-8 and CP_OEMCP reads UTF-8 too. The
// locale still names the code pages that older Windows used on the same system: names of DOS
// hosts, raw names and typed passwords are converted from and to those.
#pragma once

#include <cstddef>
#include <string>

constexpr unsigned CodePageUtf8 = 65001;
constexpr unsigned CodePageOem = 1;  // CP_OEMCP: the OEM code page in force

// Whether the ANSI code page in force is UTF-8.
bool AnsiIsUtf8();

// The code page a name stored without a code page is read in: the locale's ANSI code page where
// UTF-8 is in force, else 0 (the bytes are taken as they are, since they are ANSI already).
unsigned LegacyAnsiCodePage();
// The code page of names from DOS hosts: the locale's OEM code page where UTF-8 is in force,
// else CP_OEMCP.
unsigned LegacyOemCodePage();

// The ANSI text (UTF-8 where that is in force; at most 80 characters) in the legacy code page
// (LegacyAnsiCodePage or LegacyOemCodePage), with best-fit characters; empty where UTF-8 is not
// in force (the code page is then 0 or CP_OEMCP) or the conversion fails.
std::string LegacyText(unsigned codePage, const std::string& text);

// Whether the length bytes are UTF-8 as MultiByteToWideChar with MB_ERR_INVALID_CHARS judges it
// (no overlong forms, surrogates or values above U+10FFFF) and hold at least one byte above
// 0x7F, as names from Unix and macOS writers are.
bool IsNonAsciiUtf8(const char* text, int length);

// How many bytes of the UTF-8 text its first count characters take.
std::size_t Utf8PrefixSize(const std::string& text, std::size_t count);

// The flags of the two conversions of ToAnsi (Windows only): source code page to UTF-16, UTF-16
// into the ANSI code page. Into UTF-8 Windows takes neither WC_NO_BEST_FIT_CHARS nor a
// used-default-character query (ERROR_INVALID_PARAMETER): a name (strict) is converted with
// WC_ERR_INVALID_CHARS instead, and a failure tells that a character had no form. A name read
// as UTF-8 must be valid UTF-8 (MB_ERR_INVALID_CHARS).
struct ConversionFlags {
  unsigned ToWide;    // MultiByteToWideChar's flags
  unsigned FromWide;  // WideCharToMultiByte's flags
  bool AsksDefault;   // whether to pass a used-default-character flag
};
ConversionFlags FlagsFor(unsigned sourceCodePage, bool intoUtf8, bool strict);
