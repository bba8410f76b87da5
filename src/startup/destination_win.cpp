#include <windows.h>

#include "startup/destination.h"
#include "startup/path_helpers.h"

namespace {
// A value of up to 520 UTF-16 units, its NUL included, at three bytes each in UTF-8.
constexpr DWORD RegistryBufferSize = 3 * 520;

struct RegistryRoot {
  const char* name;
  const char* shortName;
  HKEY key;
};

const RegistryRoot RegistryRoots[] = {
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", "HKU", HKEY_USERS},
};

HKEY RegistryRootOf(const char* text) {
  for (const RegistryRoot& root : RegistryRoots)
    if (lstrcmpiA(text, root.name) == 0 || lstrcmpiA(text, root.shortName) == 0) return root.key;
  return nullptr;
}
}  // namespace

std::string ReadRegistryPath(const std::string& form) {
  // ROOT "\" rest; rest = KEY ["\" VALUE] ["|" SUFFIX]. The parts are cut apart in a copy, with a
  // NUL behind each.
  std::string parts = form;
  const std::size_t rootEnd = parts.find('\\');
  if (rootEnd == std::string::npos) return std::string();
  const char* suffix = "";
  std::size_t keyEnd = parts.find('|', rootEnd + 1);
  if (keyEnd != std::string::npos) {
    parts[keyEnd] = '\0';
    suffix = parts.c_str() + keyEnd + 1;
  } else {
    keyEnd = parts.size();
  }
  const char* valueName = "";  // empty: the key's default value
  if (const std::size_t last = parts.rfind('\\', keyEnd - 1); last > rootEnd && last + 1 < keyEnd) {
    parts[last] = '\0';
    valueName = parts.c_str() + last + 1;
  }
  parts[rootEnd] = '\0';
  const HKEY root = RegistryRootOf(parts.c_str());
  if (root == nullptr) return std::string();

  HKEY key;
  if (RegOpenKeyA(root, parts.c_str() + rootEnd + 1, &key) != ERROR_SUCCESS) return std::string();
  char data[RegistryBufferSize];
  DWORD size = sizeof data;
  const LONG status = RegQueryValueExA(key, valueName, nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::string();

  // The data without its terminating NUL, up to the first ";" (a list of folders gives the
  // first) and the first NUL.
  const DWORD stored = size > 0 ? size - 1 : 0;
  DWORD length = 0;
  while (length < stored && data[length] != ';' && data[length] != '\0') ++length;
  return WithTrailingBackslash(std::string(data, length)) + suffix;
}
