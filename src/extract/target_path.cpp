#include "extract/target_path.h"

#include <string_view>

#include "startup/path_helpers.h"

namespace {
constexpr std::string_view DeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
constexpr std::string_view NumberedDevices[] = {"COM", "LPT"};

// Windows drops a component's trailing dots and spaces, and a device name counts whatever
// follows its first dot. Device names are ASCII, so the case is folded here.
bool IsDeviceName(const std::string& component) {
  std::string base = component.substr(0, component.find('.'));
  base.erase(base.find_last_not_of(' ') + 1);
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (std::string_view name : DeviceNames)
    if (base == name) return true;
  if (base.size() != 4 || base[3] < '1' || base[3] > '9') return false;
  for (std::string_view name : NumberedDevices)
    if (std::string_view(base).substr(0, 3) == name) return true;
  return false;
}

bool IsPlainComponent(const std::string& component) {
  if (component.empty() || component == ".") return true;
  if (component.find_first_not_of(". ") == std::string::npos) return false;
  return !IsDeviceName(component);
}
}  // namespace

bool IsPlainEntryName(const std::string& text) {
  if (text.find(':') != std::string::npos) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of("\\/", start);
    if (!IsPlainComponent(text.substr(start, end - start))) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

bool StaysInside(const std::string& target, const std::string& destination) {
  const std::string folder = FullPathOf(WithTrailingBackslash(destination));
  const std::string full = FullPathOf(target);
  return !folder.empty() && full.size() >= folder.size() &&
         TextEquals(full.substr(0, folder.size()), folder);
}
