// Text conversions of the test driver.
#include "json_text.h"

#include <windows.h>

#include <cstdio>

// Both converters call the API twice: the first call, without a buffer, returns the size needed,
// and the second fills a string of that size. The length is passed explicitly, so no terminator is
// counted or stored. Empty text returns early because the API treats a zero length as an error.
std::string Utf8Of(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr, nullptr);
  return result;
}

std::wstring WideOf(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring result(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size);
  return result;
}

std::string Quoted(const std::wstring& text) {
  std::string result = "\"";
  for (char c : Utf8Of(text)) {
    switch (c) {
      case '"': result += "\\\""; break;
      case '\\': result += "\\\\"; break;
      case '\n': result += "\\n"; break;
      case '\r': result += "\\r"; break;
      case '\t': result += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          result += escape;
        } else {
          result += c;
        }
    }
  }
  return result + "\"";
}

const char* JsonBool(bool value) { return value ? "true" : "false"; }
