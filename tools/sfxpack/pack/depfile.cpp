#include "pack/depfile.h"

#include <filesystem>

#include "zip/pending_file.h"

namespace {
// The path made absolute, as make reads it: a space or "#" behind a backslash, the backslashes
// in front of those doubled, "$" as "$$".
std::string MakePath(const std::string& path) {
  const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  std::string escaped;
  std::size_t backslashes = 0;
  for (const char c : absolute) {
    if (c == ' ' || c == '#') escaped.append(backslashes + 1, '\\');
    if (c == '$') escaped += '$';
    backslashes = c == '\\' ? backslashes + 1 : 0;
    escaped += c;
  }
  return escaped;
}
}  // namespace

void WriteDepfile(const std::string& path, const std::string& target, const std::vector<std::string>& inputs) {
  std::string text = MakePath(target) + ":";
  for (const std::string& input : inputs) text += " \\\n  " + MakePath(input);
  text += "\n";
  PendingFile file(path);
  file.Write(text.data(), text.size());
  file.Commit();
}
