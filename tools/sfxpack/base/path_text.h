// Paths of the host as text.
#pragma once

#include <string>

// The folder part of a path with its final slash ("out/" of "out/setup.exe", "/" of "/setup.exe"),
// or an empty text for a bare name; what follows it is the file's name.
inline std::string FolderPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
