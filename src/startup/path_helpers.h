// Text and path helpers. Paths are 8-bit ANSI texts; the separators are "\", "/" and ":" where a
// routine says so. The text routines (path_text.cpp) are portable; those that ask the system
// (path_helpers_win.cpp) are the Windows shell's.
#pragma once

#include <string>

// The text after the last "\", "/" or ":"; the whole text when it has none.
std::string NameOfPath(const std::string& path);

// The folder part: the text before the last "\", "/" or ":", keeping a final ":" and the
// backslash of a drive root ("C:\x" gives "C:\"); a three-character text with a colon is returned
// as it is; a text without a separator gives an empty text.
std::string FolderOfPath(const std::string& path);

// A non-empty text that does not end in "\" with one appended; an empty text stays empty.
std::string WithTrailingBackslash(const std::string& text);

// The text without any backslashes at its end (slashes stay).
std::string StripTrailingBackslashes(const std::string& text);

// True when the path names an existing folder.
bool FolderExists(const std::string& path);

// True when the path names an existing file or folder.
bool PathExists(const std::string& path);

// Creates the folder and every missing folder above it, top down. True when the folder exists
// afterwards (also for an empty path or a bare drive).
bool MakeFolderChain(const std::string& path);

// The text with its %NAME% references replaced from the environment; empty when the expansion
// fails or would not fit 519 characters.
std::string ExpandVariables(const std::string& text);

// The full path of the text, relative to the current folder (a trailing backslash survives);
// empty when the system cannot form it within 520 characters.
std::string FullPathOf(const std::string& text);

// The short (8.3) form of an existing path when it is shorter; otherwise the path as it is.
std::string ShortPathOf(const std::string& path);

// Writes the full path of the named file (at most 14 characters) in the system folder to path;
// false when that folder is not known within 260 characters.
constexpr unsigned SystemFilePathSize = 260 + 16;
bool SystemFilePath(const char* name, char (&path)[SystemFilePathSize]);

// The process's current folder, without a trailing backslash unless it is a drive root; empty
// when it does not fit 260 characters.
std::string CurrentFolder();

// True when both texts have the same length and are equal ignoring case in the user's locale.
bool TextEquals(const std::string& a, const std::string& b);
