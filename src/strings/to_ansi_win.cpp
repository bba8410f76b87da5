/*
 * Converts text from a given code page to the ANSI code page by way of UTF-16, measuring each step
 * before it converts.
 */
#include <windows.h>

#include "strings/FWSFXStrings19.h"

namespace {
constexpr int WideLimit = 520;  // UTF-16 units a converted text may have, its NUL included
}

std::string ToAnsi(unsigned codePage, const char* source, int length, bool noBestFit,
                   bool* lossy) {
  if (lossy != nullptr) *lossy = false;
  std::string result;
  if (source == nullptr || source[0] == 0) return result;
  // Code page 0 is already ANSI, so a text of known length is copied unconverted.
  if (codePage == 0 && length > 0) {
    result.assign(source, static_cast<std::size_t>(length));
  } else {
    int units = MultiByteToWideChar(codePage, 0, source, length, nullptr, 0);
    // A text of 520 units or more yields an empty string, with lossy left false.
    if (units <= 0 || units >= WideLimit) return result;
    WCHAR wide[WideLimit];
    units = MultiByteToWideChar(codePage, 0, source, length, wide, WideLimit - 1);
    if (units <= 0) return result;
    // With an explicit length the conversion adds no NUL; units is at most 519, so this index
    // stays inside the array.
    wide[units] = 0;
    const DWORD flags = noBestFit ? WC_NO_BEST_FIT_CHARS : 0;
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, flags, wide, units + 1, nullptr, 0, nullptr,
                                         &usedDefault);
    if (lossy != nullptr) *lossy = noBestFit && usedDefault;
    if (size <= 0) return result;
    result.resize(static_cast<std::size_t>(size));
    if (WideCharToMultiByte(CP_ACP, flags, wide, units + 1, &result[0], size, nullptr,
                            nullptr) <= 0) {
      if (lossy != nullptr) *lossy = true;
      result.clear();
      return result;
    }
  }
  // The converted result includes the terminator added above; the text is cut at its first NUL, so
  // nothing after it is returned.
  const std::size_t nul = result.find('\0');
  if (nul != std::string::npos) result.resize(nul);
  return result;
}
