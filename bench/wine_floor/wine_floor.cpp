// The Wine floor of extraction: writes the files of a listing under a destination folder with the
// file calls the stub makes for each entry (the folder chain through GetFileAttributesA and
// CreateDirectoryA, CreateFileA, WriteFile in 32,768-byte pieces, the DOS time through
// DosDateTimeToFileTime, LocalFileTimeToFileTime and SetFileTime, CloseHandle), with nothing to
// read or decode. What the stub takes beyond this program's time is its own work.
//
//   wine_floor LISTING DESTINATION
//
// LISTING has one line per file: its size in bytes, a tab, the DOS date and time as one
// hexadecimal number (date in the high 16 bits), a tab, and its path below DESTINATION with
// backslashes, in the ANSI code page. Exit code 0 when every file was written, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD PieceSize = 32768;

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates the folder and its missing parents, the way the stub does: from the deepest existing one.
bool MakeFolderChain(const std::string& folder) {
  if (folder.empty() || FolderExists(folder)) return true;
  const size_t slash = folder.find_last_of('\\');
  if (slash == std::string::npos || slash + 1 == folder.size()) return true;
  if (!MakeFolderChain(folder.substr(0, slash))) return false;
  return CreateDirectoryA(folder.c_str(), nullptr) != 0;
}

bool WriteOne(const std::string& path, unsigned long long size, DWORD dosDateTime, const char* piece) {
  const size_t slash = path.find_last_of('\\');
  if (slash != std::string::npos && !MakeFolderChain(path.substr(0, slash))) return false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  while (ok && size > 0) {
    const DWORD n = size < PieceSize ? DWORD(size) : PieceSize;
    DWORD put = 0;
    ok = WriteFile(file, piece, n, &put, nullptr) && put == n;
    size -= n;
  }
  FILETIME local, utc;
  if (DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &local) &&
      LocalFileTimeToFileTime(&local, &utc))
    SetFileTime(file, nullptr, nullptr, &utc);
  return CloseHandle(file) && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wine_floor LISTING DESTINATION\n");
    return 2;
  }
  FILE* listing = std::fopen(argv[1], "rb");
  if (!listing) {
    std::fprintf(stderr, "wine_floor: cannot read %s\n", argv[1]);
    return 2;
  }
  static char piece[PieceSize];
  for (DWORD i = 0; i < PieceSize; ++i) piece[i] = char(i * 31 + (i >> 7));
  std::string destination = argv[2];
  if (destination.back() != '\\') destination += '\\';
  char line[4096];
  int failures = 0;
  while (std::fgets(line, sizeof line, listing)) {
    char* end = nullptr;
    const unsigned long long size = std::strtoull(line, &end, 10);
    const DWORD dosDateTime = DWORD(std::strtoul(end + 1, &end, 16));
    std::string name = end + 1;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!WriteOne(destination + name, size, dosDateTime, piece)) {
      std::fprintf(stderr, "wine_floor: cannot write %s\n", name.c_str());
      ++failures;
    }
  }
  std::fclose(listing);
  return failures == 0 ? 0 : 1;
}
