// UTF-8 text as sfxpack reads it from names, header strings and catalogues.
#pragma once

#include <string>
#include <vector>

// The code points of a UTF-8 text, appended to points; false when it is not well-formed UTF-8
// (a truncated or stray sequence, an overlong form, a surrogate or a value above U+10FFFF).
bool DecodeUtf8(const std::string& text, std::vector<char32_t>& points);

// Whether the text is well-formed UTF-8.
bool IsUtf8(const std::string& text);
