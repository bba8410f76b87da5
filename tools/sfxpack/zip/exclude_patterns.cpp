/*
 * Decides whether a path is left out by trying the patterns in turn until one matches.
 * PatternExcludes strips the slashes that only carry a meaning, picks the last name or the whole
 * path as the text, and leaves the comparison to a recursive matcher that backtracks over the
 * stars. ReadExcludeList makes such patterns from the lines of a file.
 */
#include "zip/exclude_patterns.h"

#include "base/byte_io.h"
#include "base/failure.h"
#include "text/utf8_text.h"

namespace {
// The bracket expression at p ("[...]") against the character c; p is moved past it. False
// with p unmoved when the bracket is not closed, so that it is taken as a plain "[".
bool BracketMatches(const char*& p, char c, bool& closed) {
  const char* at = p + 1;
  const bool negated = *at == '!' || *at == '^';
  if (negated) ++at;
  bool matched = false;
  // A "]" right after the opening or the negation is a member, not the end: "[]a]" matches "]" or
  // "a".
  for (bool first = true; *at && (first || *at != ']'); first = false) {
    char low = *at;
    if (low == '\\' && at[1]) low = *++at;
    char high = low;
    // A "-" just before the closing "]" is a plain character, as in "[a-]".
    if (at[1] == '-' && at[2] && at[2] != ']') {
      at += 2;
      high = *at == '\\' && at[1] ? *++at : *at;
    }
    if (c >= low && c <= high) matched = true;
    ++at;
  }
  closed = *at == ']';
  if (!closed) return false;
  p = at + 1;
  return matched != negated;
}

// Glob matching of the whole text; "/" is special as described in the header.
bool GlobMatches(const char* p, const char* t) {
  while (*p) {
    if (p[0] == '*' && p[1] == '*') {
      const char* rest = p + 2;
      while (*rest == '*') ++rest;
      if (*rest == '/') {  // "**/": no folder, or any number of whole folders
        ++rest;
        if (GlobMatches(rest, t)) return true;
        for (const char* s = t; *s; ++s) {
          if (*s == '/' && GlobMatches(rest, s + 1)) return true;
        }
        return false;
      }
      for (const char* s = t;; ++s) {
        if (GlobMatches(rest, s)) return true;
        if (!*s) return false;
      }
    }
    if (*p == '*') {
      for (const char* s = t;; ++s) {
        if (GlobMatches(p + 1, s)) return true;
        if (!*s || *s == '/') return false;
      }
    }
    if (!*t) return false;
    if (*p == '?') {
      if (*t == '/') return false;
    } else if (*p == '[') {
      bool closed = false;
      const char* at = p;
      // For a slash the bracket is not read and closed stays false; the test for a plain "[" below
      // then fails.
      const bool matched = *t != '/' && BracketMatches(at, *t, closed);
      if (closed) {
        if (!matched) return false;
        p = at;
        ++t;
        continue;
      }
      if (*t != '[') return false;
    } else {
      if (*p == '\\' && p[1]) ++p;
      if (*p != *t) return false;
    }
    ++p;
    ++t;
  }
  return !*t;
}
}  // namespace

bool PatternExcludes(const std::string& pattern, const std::string& path, bool folder) {
  std::string glob = pattern;
  const bool foldersOnly = glob.size() > 1 && glob.ends_with('/');
  if (foldersOnly) {
    if (!folder) return false;
    glob.pop_back();
  }
  if (glob.find('/') == std::string::npos) {
    // Without a slash in the path rfind gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name.
    return GlobMatches(glob.c_str(), path.c_str() + (path.rfind('/') + 1));
  }
  if (glob.starts_with('/')) glob.erase(0, 1);
  return GlobMatches(glob.c_str(), path.c_str());
}

bool Excluded(const std::vector<std::string>& patterns, const std::string& path, bool folder) {
  for (const std::string& pattern : patterns) {
    if (PatternExcludes(pattern, path, folder)) return true;
  }
  return false;
}

std::vector<std::string> ReadExcludeList(const std::string& path) {
  const Bytes bytes = ReadFileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> patterns;
  for (std::string line : TextLines(text)) {
    while (line.ends_with(' ')) line.pop_back();
    if (!line.empty() && !line.starts_with('#')) patterns.push_back(line);
  }
  return patterns;
}
