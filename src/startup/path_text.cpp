/*
 * Cuts and joins path texts by their separators alone, without asking the system whether anything
 * exists.
 */
#include "startup/path_helpers.h"

namespace {
constexpr const char* Separators = "\\/:";
}  // namespace

std::string NameOfPath(const std::string& path) {
  const std::size_t at = path.find_last_of(Separators);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string FolderOfPath(const std::string& path) {
  if (path.size() == 3 && path.find(':') != std::string::npos) return path;
  const std::size_t at = path.find_last_of(Separators);
  if (at == std::string::npos) return std::string();
  // "C:x" splits at index 1 and gives "C:", since the colon stays; "C:\a\b" splits at index 4 and
  // gives "C:\a".
  const bool keepSeparator = path[at] == ':' || (at == 2 && path[1] == ':');
  return path.substr(0, keepSeparator ? at + 1 : at);
}

std::string WithTrailingBackslash(const std::string& text) {
  if (text.empty() || text.back() == '\\') return text;
  return text + '\\';
}

std::string StripTrailingBackslashes(const std::string& text) {
  const std::size_t last = text.find_last_not_of('\\');
  // A text of nothing but backslashes has no last other character and becomes empty.
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}
