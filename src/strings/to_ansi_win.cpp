#include <windows.h>

#include "strings/FWSFXStrings19.h"
#include "strings/code_pages.h"

namespace {
constexpr int WideLimit = 520;  // UTF-16 units a converted text may have, its NUL included
}

// A text of WideLimit units or more does not fit the conversion's buffer and comes out empty.
std::string ToAnsi(unsigned codePage, const char* source, int length, bool noBestFit,
                   bool* lossy) {
  bool failed = false;
  std::string result;
  if (source != nullptr && source[0] != 0) {
    if (codePage == 0 && length > 0) {
      result.assign(source, static_cast<std::size_t>(length));
      const std::size_t nul = result.find('\0');
      if (nul != std::string::npos) result.resize(nul);
    } else {
      const ConversionFlags flags = FlagsFor(codePage, AnsiIsUtf8(), noBestFit);
      WCHAR wide[WideLimit];
      int units = MultiByteToWideChar(codePage, flags.ToWide, source, length, wide, WideLimit - 1);
      if (units <= 0 && flags.ToWide != 0) {
        // Not valid in its code page (or too long): refused, but shown with U+FFFD where the
        // bytes were bad.
        failed = true;
        units = MultiByteToWideChar(codePage, 0, source, length, wide, WideLimit - 1);
      }
      // Three bytes for each unit at most, in UTF-8; the text ends at its first NUL.
      char bytes[3 * WideLimit];
      BOOL usedDefault = FALSE;
      if (units > 0) {
        wide[units] = 0;
        if (WideCharToMultiByte(CP_ACP, flags.FromWide, wide, units + 1, bytes, sizeof bytes,
                                nullptr, flags.AsksDefault ? &usedDefault : nullptr) > 0)
          result = bytes;
      }
      failed = failed || usedDefault;
    }
  }
  if (lossy != nullptr) *lossy = noBestFit && failed;
  return result;
}
