/*
 * Measures text with GDI on a screen device context, using the font of the control or of window
 * captions, so that a caller can compare the needed size with the available one. For a control,
 * the ampersand markers are resolved first, then the text is measured once on a single line and
 * once wrapped at the client width. Both measuring functions put the previous font back before
 * deleting one they created.
 */
#include "text_fit.h"

#include <cstdio>

namespace {
// The text as drawn: "&x" shows x underlined, "&&" one ampersand.
std::wstring WithoutMnemonics(const std::wstring& text) {
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    // Skips the marker and takes the next character as it is: "&Open" gives "Open" and "A&&B"
    // gives "A&B". An ampersand at the very end has nothing to mark and is kept.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The control's font; a font handle of another process that this one cannot use gives the
// dialogs' template font, 9 point "MS Shell Dlg".
HFONT FontOf(HWND control, HDC dc, bool& own) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW description = {};
  // Tells the caller whether it must delete the font; one that belongs to the control must be left
  // alone.
  own = font == nullptr || GetObjectW(font, sizeof description, &description) == 0;
  // A negative height asks for character height without internal leading, which is how point sizes
  // are meant: 9 point at 96 dpi gives -12.
  if (own)
    font = CreateFontW(-MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                       DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
  return font;
}
}  // namespace

std::string TextFitOf(HWND control, const std::wstring& text) {
  RECT rect = {}, client = {};
  GetWindowRect(control, &rect);
  GetClientRect(control, &client);
  const bool noPrefix = (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX) != 0;
  const std::wstring shown = noPrefix ? text : WithoutMnemonics(text);
  HDC dc = GetDC(nullptr);
  bool own = false;
  HFONT font = FontOf(control, dc, own);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent = {};
  GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
  // DT_CALCRECT draws nothing and only adjusts the rectangle. As top is 0, bottom ends up as the
  // wrapped height. DT_NOPREFIX keeps ampersands that are still in the text from being interpreted
  // a second time.
  RECT wrapped = {0, 0, client.right, 0};
  DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &wrapped,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  if (own) DeleteObject(font);
  ReleaseDC(nullptr, dc);
  char members[200];
  std::snprintf(members, sizeof members,
                "\"rect\": [%ld, %ld, %ld, %ld], \"client\": [%ld, %ld], \"text_extent\": [%ld, %ld], "
                "\"wrapped_height\": %ld",
                rect.left, rect.top, rect.right, rect.bottom, client.right, client.bottom, extent.cx,
                extent.cy, wrapped.bottom);
  return members;
}

long CaptionWidthOf(const std::wstring& caption) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent = {};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return extent.cx;
}
