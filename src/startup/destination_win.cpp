#include <windows.h>

#include "startup/destination.h"
#include "startup/path_helpers.h"

namespace {
constexpr DWORD RegistryBufferSize = 520;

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

HKEY RegistryRootOf(const std::string& text) {
  for (const RegistryRoot& root : RegistryRoots)
    if (TextEquals(text, root.name) || TextEquals(text, root.shortName)) return root.key;
  return nullptr;
}
}  // namespace

std::string ReadRegistryPath(const std::string& form) {
  // ROOT "\" rest; rest = KEY ["\" VALUE] ["|" SUFFIX].
  const std::size_t rootEnd = form.find('\\');
  if (rootEnd == std::string::npos) return std::string();
  std::string keyPath = form.substr(rootEnd + 1);
  std::string suffix;
  if (const std::size_t bar = keyPath.find('|'); bar != std::string::npos) {
    suffix = keyPath.substr(bar + 1);
    keyPath.resize(bar);
  }
  std::string valueName;  // empty: the key's default value
  if (const std::size_t last = keyPath.rfind('\\');
      last != std::string::npos && last + 1 < keyPath.size()) {
    valueName = keyPath.substr(last + 1);
    keyPath.resize(last);
  }
  const HKEY root = RegistryRootOf(form.substr(0, rootEnd));
  if (root == nullptr) return std::string();

  HKEY key;
  if (RegOpenKeyA(root, keyPath.c_str(), &key) != ERROR_SUCCESS) return std::string();
  char data[RegistryBufferSize];
  DWORD size = sizeof data;
  const LONG status = RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr,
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
