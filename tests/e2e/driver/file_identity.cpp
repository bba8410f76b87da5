#include "file_identity.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "json_text.h"

std::string VersionInfoJson(const std::wstring& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  std::vector<BYTE> data(size);
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
    return "{\"error\": \"no version information (" + std::to_string(GetLastError()) + ")\"}";
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed) {
    return "{\"error\": \"no fixed version information\"}";
  }
  auto version = [](DWORD high, DWORD low) {
    return "\"" + std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low)) + "\"";
  };
  std::string json = "{\"file\": " + version(fixed->dwFileVersionMS, fixed->dwFileVersionLS) +
                     ", \"product\": " + version(fixed->dwProductVersionMS, fixed->dwProductVersionLS) +
                     ", \"translations\": [";
  WORD* translations = nullptr;
  VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length);
  for (UINT i = 0; translations && i < length / 4; ++i) {
    json += (i ? ", [" : "[") + std::to_string(translations[2 * i]) + ", " + std::to_string(translations[2 * i + 1]) + "]";
  }
  json += "], \"strings\": {";
  if (translations && length >= 4) {
    wchar_t table[32];
    wsprintfW(table, L"\\StringFileInfo\\%04x%04x\\", translations[0], translations[1]);
    const char* separator = "";
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
                                L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
      wchar_t* text = nullptr;
      if (VerQueryValueW(data.data(), (std::wstring(table) + name).c_str(), reinterpret_cast<void**>(&text), &length) &&
          text) {
        json += separator + Quoted(name) + ": " + Quoted(std::wstring(text, wcsnlen(text, length)));
        separator = ", ";
      }
    }
  }
  return json + "}}";
}

std::string IconJson(const std::wstring& path, int size) {
  const UINT count = ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0);
  HICON large = nullptr, small = nullptr;
  ExtractIconExW(path.c_str(), 0, &large, &small, 1);
  std::string json = "{\"count\": " + std::to_string(count) + ", \"large\": " + JsonBool(large) +
                     ", \"small\": " + JsonBool(small);
  if (large) DestroyIcon(large);
  if (small) DestroyIcon(small);
  HICON icon = nullptr;
  UINT id = 0;
  if (PrivateExtractIconsW(path.c_str(), 0, size, size, &icon, &id, 1, 0) != 1 || !icon) {
    return json + ", \"error\": \"PrivateExtractIcons found no icon\"}";
  }
  ICONINFO info = {};
  BITMAP bitmap = {};
  GetIconInfo(icon, &info);
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  BITMAPINFO format = {};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP target = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, target);
  PatBlt(memory, 0, 0, size, size, BLACKNESS);
  DrawIconEx(memory, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  GdiFlush();
  const BYTE* centre = static_cast<const BYTE*>(bits) + 4 * (size / 2 * size + size / 2);
  json += ", \"width\": " + std::to_string(bitmap.bmWidth) + ", \"height\": " +
          std::to_string(info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2) + ", \"centre\": [" +
          std::to_string(centre[2]) + ", " + std::to_string(centre[1]) + ", " + std::to_string(centre[0]) + "]}";
  SelectObject(memory, old);
  DeleteObject(target);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  return json;
}
