#include "strings/FWSFXStrings19.h"

std::string FillPlaceholder(const std::string& text, const std::string& argument) {
  const std::size_t at = text.find("><");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + argument + text.substr(at + 2);
}

std::string FillPlaceholders(const std::string& text, const std::string& first,
                             const std::string& second) {
  return FillPlaceholder(FillPlaceholder(text, first), second);
}

std::string FormatMessageText(unsigned id, const std::string& argument) {
  return FillPlaceholder(MessageText(id), argument);
}

std::string NumberText(int minDigits, std::uint64_t value) {
  char digits[24];
  int start = sizeof digits;
  while (value != 0 && start > 0) {
    digits[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  while (static_cast<int>(sizeof digits) - start < minDigits && start > 0) digits[--start] = '0';
  return std::string(digits + start, digits + sizeof digits);
}
