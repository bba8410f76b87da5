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

// Whether the text is well-formed UTF-8.
bool IsUtf8(const std::string& text);

// The lines of a text file: split at each "\n", a final "\r" of a line dropped, no empty last
// line for a final "\n". Line 1 is element 0.
std::vector<std::string> TextLines(const std::string& text);
