// text/ holds texts as sfxpack reads and shows them: UTF-8 (here), escapes, and the names and
// times of entries.
//
// UTF-8 text as sfxpack reads it from names, header strings and catalogues.
#pragma once

#include <string>
#include <vector>

// The code points of a UTF-8 text, appended to points; false when it is not well-formed UTF-8
// (a truncated or stray sequence, an overlong form, a surrogate or a value above U+10FFFF).
bool DecodeUtf8(const std::string& text, std::vector<char32_t>& points);

// The UTF-8 text in UTF-16; a text that is not well-formed UTF-8 becomes one U+FFFD.
std::u16string Utf16Of(const std::string& text);

// The UTF-16 text in UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8Of(const std::u16string& text);

// Whether the text is well-formed UTF-8.
bool IsUtf8(const std::string& text);

// The lines of a text file: split at each "\n", a final "\r" of a line dropped, no empty last
// line for a final "\n". Line 1 is element 0.
std::vector<std::string> TextLines(const std::string& text);
