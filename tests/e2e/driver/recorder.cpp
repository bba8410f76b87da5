// Stands in for a program that a self-extractor starts after extraction: writes its command line
// and its working directory, one a line (UTF-8), to recorded.txt beside its own file, and ends.
#include <windows.h>

#include <string>

namespace {
void AppendUtf8(std::string& out, const wchar_t* text) {
  char buffer[4096];
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  if (length > 0) out.append(buffer, length - 1);
  out += "\r\n";
}
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::string record;
  AppendUtf8(record, GetCommandLineW());
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  AppendUtf8(record, folder);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring target = path;
  target = target.substr(0, target.find_last_of(L'\\') + 1) + L"recorded.txt";
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
