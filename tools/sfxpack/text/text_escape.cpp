#include "text/text_escape.h"

#include <cstdio>

#include "base/failure.h"

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string LineText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\r': escaped += "\\r"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char code[5];
          std::snprintf(code, sizeof code, "\\x%02X", byte);
          escaped += code;
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

std::string UnescapeText(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      plain += text[i];
      continue;
    }
    if (++i == text.size()) throw InputError("backslash at the end of a text");
    switch (text[i]) {
      case '\\': plain += '\\'; break;
      case 'r': plain += '\r'; break;
      case 'n': plain += '\n'; break;
      case 't': plain += '\t'; break;
      case 'x': {
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) throw InputError("\\x needs two hex digits");
        if (high == 0 && low == 0) throw InputError("\\x00 cannot be stored in a text");
        plain += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        throw InputError(std::string("unknown escape \\") + text[i]);
    }
  }
  return plain;
}
