#include "extract/target_path.h"

#include "startup/path_helpers.h"

namespace {
// Reserved device names, each closed by a NUL; COM and LPT count with a digit 1 to 9.
constexpr char DeviceNames[] = "CON\0PRN\0AUX\0NUL\0CONIN$\0CONOUT$\0";

bool SameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// One component of count characters. Windows drops a component's trailing dots and spaces, so
// one of dots and spaces only is not a plain name ("." and empty ones resolve harmlessly), and a
// device name counts whatever follows its first dot. Device names are ASCII: the case is folded.
bool IsPlainComponent(const char* component, std::size_t count) {
  std::size_t other = 0;
  while (other < count && (component[other] == '.' || component[other] == ' ')) ++other;
  if (other == count) return count == 0 || (count == 1 && component[0] == '.');
  std::size_t base = 0;
  while (base < count && component[base] != '.') ++base;
  while (base > 0 && component[base - 1] == ' ') --base;
  char upper[8];
  if (base >= sizeof upper) return true;
  for (std::size_t i = 0; i < base; ++i) {
    const char c = component[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  upper[base] = 0;
  for (const char* name = DeviceNames; *name != 0; name += std::char_traits<char>::length(name) + 1)
    if (SameText(upper, name)) return false;
  const bool numbered = base == 4 && upper[3] >= '1' && upper[3] <= '9';
  upper[3] = 0;
  return !(numbered && (SameText(upper, "COM") || SameText(upper, "LPT")));
}
}  // namespace

bool IsPlainEntryName(const std::string& text) {
  const char* component = text.c_str();
  for (const char* at = component;; ++at) {
    if (*at == ':') return false;
    if (*at != '\\' && *at != '/' && *at != 0) continue;
    if (!IsPlainComponent(component, static_cast<std::size_t>(at - component))) return false;
    if (*at == 0) return true;
    component = at + 1;
  }
}

bool StaysInside(const std::string& target, const std::string& inside) {
  std::string full = FullPathOf(target);
  if (inside.empty() || full.size() < inside.size()) return false;
  full.resize(inside.size());
  return TextEquals(full, inside);
}
