#include <windows.h>

#include "startup/path_helpers.h"

namespace {
// The buffers hold UTF-8 where that code page is in force, three bytes for each UTF-16 unit: an
// expansion of up to 519 units with its NUL, a full path of up to 520 characters and a current
// folder of up to 260.
constexpr DWORD ExpandBufferSize = 3 * 520;
constexpr DWORD FullPathBufferSize = 3 * 520 + 1;
constexpr DWORD CurrentFolderBufferSize = 3 * 260 + 1;

DWORD AttributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }
}  // namespace

bool FolderExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PathExists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool MakeFolderChain(const std::string& path) {
  const std::string folder = StripTrailingBackslashes(path);
  if (folder.empty() || FolderExists(folder)) return true;
  const std::string parent = FolderOfPath(folder);
  if (parent == folder) return true;  // a bare drive such as "C:"
  if (!MakeFolderChain(parent)) return false;
  // A folder there by now counts as made: a "." component or a doubled backslash names the
  // parent just made, and an earlier entry or another program may have made it meanwhile.
  return CreateDirectoryA(folder.c_str(), nullptr) != 0 || FolderExists(folder);
}

std::string ExpandVariables(const std::string& text) {
  char buffer[ExpandBufferSize] = {};
  // The size passed leaves the last byte a NUL; a result that does not fit counts as failed.
  const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), buffer, ExpandBufferSize - 1);
  if (needed == 0 || needed > ExpandBufferSize - 1) return std::string();
  return std::string(buffer);
}

std::string FullPathOf(const std::string& text) {
  char buffer[FullPathBufferSize];
  const DWORD length = GetFullPathNameA(text.c_str(), FullPathBufferSize, buffer, nullptr);
  if (length == 0 || length >= FullPathBufferSize) return std::string();
  return std::string(buffer, length);
}

bool SystemFilePath(const char* name, char (&path)[SystemFilePathSize]) {
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  if (path[length - 1] != '\\') path[length++] = '\\';
  while ((path[length++] = *name++) != 0) {
  }
  return true;
}

std::string CurrentFolder() {
  char buffer[CurrentFolderBufferSize];
  const DWORD length = GetCurrentDirectoryA(CurrentFolderBufferSize, buffer);
  if (length == 0 || length >= CurrentFolderBufferSize) return std::string();
  return std::string(buffer, length);
}

bool TextEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

std::string ShortPathOf(const std::string& path) {
  // A buffer of the path's own length: a short form that is not shorter does not fit.
  std::string text(path.size(), '\0');
  const DWORD length = GetShortPathNameA(path.c_str(), text.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return path;
  text.resize(length);
  return text;
}
