/*
 * Fills >< placeholders in message texts and writes numbers in decimal.
 */
#include "strings/FWSFXStrings19.h"

std::string FillPlaceholder(const std::string& text, const std::string& argument) {
  const std::size_t at = text.find("><");
  std::string filled = text;
  if (at != std::string::npos) filled.replace(at, 2, argument);
  return filled;
}

std::string FillPlaceholders(const std::string& text, const std::string& first,
                             const std::string& second) {
  // The first call uses up the first ><, so the second argument lands in the next one, unless the
  // first argument itself contains ><.
  return FillPlaceholder(FillPlaceholder(text, first), second);
}

std::string FormatMessageText(unsigned id, const std::string& argument) {
  return FillPlaceholder(MessageText(id), argument);
}

namespace {
// value / 10 with the remainder in *digit, by long division in 16-bit steps: only 32-bit
// divisions, so that the 32-bit stub needs no 64-bit division routine.
std::uint64_t DivideByTen(std::uint64_t value, unsigned* digit) {
  const std::uint32_t high = static_cast<std::uint32_t>(value >> 32);
  const std::uint32_t low = static_cast<std::uint32_t>(value);
  // Each remainder is below 10, so middle is at most 655359 and its quotient fits 16 bits. For
  // 4294967296, high is 1, middle 65536 and bottom 393216, which gives digit 6 and quotient
  // 429496729.
  const std::uint32_t middle = (high % 10) << 16 | low >> 16;
  const std::uint32_t bottom = (middle % 10) << 16 | (low & 0xFFFF);
  *digit = bottom % 10;
  return static_cast<std::uint64_t>(high / 10) << 32 | (middle / 10) << 16 | bottom / 10;
}
}  // namespace

// Digits are filled in from the end of the buffer. NumberText(3, 7) gives 007, and value 0 with
// minDigits 0 gives an empty string; padding stops at 24 characters.
std::string NumberText(int minDigits, std::uint64_t value) {
  char digits[24];
  int start = sizeof digits;
  while (value != 0 && start > 0) {
    unsigned digit;
    value = DivideByTen(value, &digit);
    digits[--start] = static_cast<char>('0' + digit);
  }
  while (static_cast<int>(sizeof digits) - start < minDigits && start > 0) digits[--start] = '0';
  return std::string(digits + start, digits + sizeof digits);
}
