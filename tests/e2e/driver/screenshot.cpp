// The test driver's screenshots: the screen copied through GDI, written as a BMP file.
#include "screenshot.h"

#include <windows.h>

#include <vector>

bool WriteScreenshot(const std::wstring& path, int& width, int& height) {
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, previous);

  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  // A positive height asks for the rows bottom-up, the usual order in a BMP file.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // BMP rows are padded to a multiple of 4 bytes. A width of 1366 takes 4098 bytes, and (4098 + 3)
  // & ~3 gives 4100.
  DWORD rowSize = (DWORD(width) * 3 + 3) & ~3u;
  std::vector<BYTE> pixels(size_t(rowSize) * height);
  GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  // The pixels start right after the two headers, at 14 + 40 = 54 bytes.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + DWORD(pixels.size());
  HANDLE output = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // The writes must follow this order to match bfOffBits; the first failure skips the rest and
  // makes the result false.
  bool ok = WriteFile(output, &file, sizeof file, &written, nullptr) &&
            WriteFile(output, &info, sizeof info, &written, nullptr) &&
            WriteFile(output, pixels.data(), DWORD(pixels.size()), &written, nullptr);
  CloseHandle(output);
  return ok;
}
