// The host's stand-ins for the Windows routines that start-up asks: environment, paths, the
// registry, the Windows version, the command line and the signature check. A host has no
// registry, no Windows version, no command-line switch and no verifier.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "startup/destination.h"
#include "startup/launch_checks.h"
#include "startup/path_helpers.h"
#include "trust/FWSFXWinTrust.h"

namespace {
constexpr std::size_t ExpandLimit = 518;  // characters that fit the Windows side's buffer
}  // namespace

// %NAME% from the process environment (names as given: POSIX names are case-sensitive); an
// unknown name stays as written.
std::string ExpandVariables(const std::string& text) {
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('%', at);
    const std::size_t close = open == std::string::npos ? open : text.find('%', open + 1);
    if (close == std::string::npos) {
      result += text.substr(at);
      break;
    }
    const char* value = std::getenv(text.substr(open + 1, close - open - 1).c_str());
    result += value != nullptr ? text.substr(at, open - at) + value : text.substr(at, close + 1 - at);
    at = close + 1;
  }
  return result.size() <= ExpandLimit ? result : std::string();
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A host has no short names.
std::string ShortPathOf(const std::string& path) { return path; }

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// An absolute path as it is, a relative one under the current folder.
std::string FullPathOf(const std::string& text) {
  if (text.empty() || text[0] == '/') return text;
  return CurrentFolder() + '/' + text;
}

bool TextEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string ReadRegistryPath(const std::string&) { return std::string(); }

int WindowsVersion() { return 0; }

bool CommandLineEndsWithM() { return false; }

std::int32_t VerifyFileTrust(const std::string& path, std::int32_t) { return path.empty() ? 87 : 0; }
