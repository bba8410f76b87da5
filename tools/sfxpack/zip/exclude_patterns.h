// Which files and folders of the sources --exclude leaves out: globs on the path inside the
// archive, read as .gitignore reads them.
#pragma once

#include <string>
#include <vector>

// Whether the pattern leaves out the item at path (its parts joined by "/", no final slash).
// A pattern without a slash, a final one aside, matches the item's own name at any depth; one
// with a slash matches the whole path from the root (a leading slash only anchors). "*" and "?"
// never match "/", "**" does ("**/" also matches no folder at all); "[abc]", "[a-z]" and "[!a]"
// match one character; a backslash takes the next character as it is. A final "/" matches
// folders only.
bool PatternExcludes(const std::string& pattern, const std::string& path, bool folder);

// Whether any of the patterns leaves the item out.
bool Excluded(const std::vector<std::string>& patterns, const std::string& path, bool folder);

// The patterns of an exclude list file: one a line, blank lines and lines that begin with "#"
// skipped, a final carriage return and trailing spaces dropped. InputError when it cannot be
// read.
std::vector<std::string> ReadExcludeList(const std::string& path);
