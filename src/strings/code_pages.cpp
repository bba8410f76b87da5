#include "strings/code_pages.h"

std::size_t Utf8PrefixSize(const std::string& text, std::size_t count) {
  std::size_t size = 0;
  for (; size < text.size(); ++size) {
    const bool starts = (static_cast<unsigned char>(text[size]) & 0xC0) != 0x80;
    if (starts && count-- == 0) break;
  }
  return size;
}
