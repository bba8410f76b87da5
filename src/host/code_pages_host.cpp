// The host's code pages: those of the stub on a Western Windows that grants the UTF-8 code page
// (Windows 10 1903 and later): texts come out in UTF-8, the legacy ANSI code page is 1252 and
// the legacy OEM code page 437, as sfxpack's listing of what the stub would show assumes.
#include <string>

#include "strings/FWSFXStrings19.h"
#include "strings/code_pages.h"

namespace {
constexpr unsigned Western = 1252;
constexpr unsigned WesternOem = 437;

// The characters of the bytes 0x80..0xFF in code page 437.
constexpr char16_t Oem437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// The characters of the bytes 0x80..0x9F in code page 1252 (the bytes above are Latin-1); the
// five bytes the code page leaves undefined stand for the characters of the same number.
constexpr char16_t Western80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t CharacterOf(unsigned codePage, unsigned char byte) {
  if (byte < 0x80) return byte;
  if (codePage == WesternOem) return Oem437[byte - 0x80];
  return byte < 0xA0 ? Western80[byte - 0x80] : byte;
}

void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The UTF-8 sequence at p (lead >= 0x80, at most left bytes) as Windows judges it
// (MB_ERR_INVALID_CHARS): its size, its character in c; 0 when the bytes are not one.
int DecodeSequence(const unsigned char* p, std::size_t left, char32_t& c) {
  const unsigned lead = p[0];
  // The second byte's range by lead byte excludes overlong forms (E0, F0), the surrogates (ED)
  // and values above U+10FFFF (F4).
  int size;
  unsigned low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < static_cast<std::size_t>(size) || p[1] < low || p[1] > high) return 0;
  c = lead & (0x7F >> size);
  for (int i = 1; i < size; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  return size;
}
}  // namespace

// Windows' own judgement of UTF-8 (MB_ERR_INVALID_CHARS), sequence by sequence.
bool IsNonAsciiUtf8(const char* text, int length) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + length;
  bool wide = false;
  for (char32_t c; p < end;) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const int size = DecodeSequence(p, static_cast<std::size_t>(end - p), c);
    if (size == 0) return false;
    p += size;
    wide = true;
  }
  return wide;
}

bool AnsiIsUtf8() { return true; }
unsigned LegacyAnsiCodePage() { return Western; }
unsigned LegacyOemCodePage() { return WesternOem; }

// UTF-8 into 1252 or 437: each character the code page holds as its byte, any other as "?".
std::string LegacyText(unsigned codePage, const std::string& text) {
  std::string result;
  for (std::size_t at = 0; at < text.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
    char32_t c = *p;
    int size = 1;
    if (c >= 0x80) {
      size = DecodeSequence(p, text.size() - at, c);
      if (size == 0) {
        c = 0xFFFD;
        size = 1;
      }
    }
    at += size;
    if (c < 0x80) {  // ASCII is itself in every code page here
      result += static_cast<char>(c);
      continue;
    }
    char byte = '?';
    for (unsigned b = 0; b < 0x100; ++b) {
      if (CharacterOf(codePage, static_cast<unsigned char>(b)) == c) {
        byte = static_cast<char>(b);
        break;
      }
    }
    result += byte;
  }
  return result;
}

// Into UTF-8: a UTF-8 source passes, its bad bytes as U+FFFD (lossy for a name); 1252 and 437
// by their tables; code page 0 unchanged. Nothing else is lossy, as UTF-8 holds every character.
std::string ToAnsi(unsigned codePage, const char* source, int length, bool noBestFit,
                   bool* lossy) {
  if (lossy != nullptr) *lossy = false;
  std::string text;
  if (source == nullptr || source[0] == 0) return text;
  const std::size_t size = length < 0 ? std::char_traits<char>::length(source) : length;
  char32_t c;
  for (std::size_t at = 0; at < size && source[at] != 0;) {
    const auto byte = static_cast<unsigned char>(source[at]);
    if (codePage == 0 || byte < 0x80) {
      text += source[at++];
    } else if (codePage != CodePageUtf8) {
      AppendUtf8(text, CharacterOf(codePage, byte));
      ++at;
    } else if (const int sequence = DecodeSequence(
                   reinterpret_cast<const unsigned char*>(source + at), size - at, c)) {
      text.append(source + at, sequence);
      at += sequence;
    } else {
      AppendUtf8(text, 0xFFFD);
      if (lossy != nullptr) *lossy = noBestFit;
      ++at;
    }
  }
  return text;
}
