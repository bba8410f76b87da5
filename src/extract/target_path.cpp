#include "extract/target_path.h"

#include <string_view>

#include "startup/path_helpers.h"

namespace {
constexpr std::string_view DeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
constexpr std::string_view NumberedDevices[] = {"COM", "LPT"};

// Windows drops a component's trailing dots and spaces, and a device name counts whatever
// follows its first dot. Device names are ASCII, so the case is folded here.
bool IsDeviceName(std::string_view component) {
  component = component.substr(0, component.find('.'));
  while (!component.empty() && component.back() == ' ') component.remove_suffix(1);
  if (component.size() > 7) return false;
  char upper[8] = {};
  for (std::size_t i = 0; i < component.size(); ++i)
    upper[i] = component[i] >= 'a' && component[i] <= 'z' ? component[i] - 'a' + 'A' : component[i];
  const std::string_view base(upper, component.size());
  for (std::string_view name : DeviceNames)
    if (base == name) return true;
  if (base.size() != 4 || base[3] < '1' || base[3] > '9') return false;
  for (std::string_view name : NumberedDevices)
    if (base.substr(0, 3) == name) return true;
  return false;
}

bool IsPlainComponent(std::string_view component) {
  if (component.empty() || component == ".") return true;
  if (component.find_first_not_of(". ") == std::string_view::npos) return false;
  return !IsDeviceName(component);
}
}  // namespace

bool IsPlainEntryName(const std::string& text) {
  const std::string_view name(text);
  if (name.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("\\/", start);
    if (!IsPlainComponent(name.substr(start, end - start))) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool StaysInside(const std::string& target, const std::string& inside) {
  std::string full = FullPathOf(target);
  if (inside.empty() || full.size() < inside.size()) return false;
  full.resize(inside.size());
  return TextEquals(full, inside);
}
