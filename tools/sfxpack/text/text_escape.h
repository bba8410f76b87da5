// The escapes of catalogue files: \r, \n, \t, \\ and \xNN (two hex digits, not 00), so that
// every stored text fits on one line; and texts shown to be read, with only what would break
// their line escaped.
#pragma once

#include <string>

// The text as it is, but for control characters (below 0x20, and 0x7F), which get the escapes
// above; backslashes stay single, so "C:\Program Files" shows as itself.
std::string LineText(const std::string& text);

// The text with its escapes resolved. InputError for an unknown escape, a lone backslash at the
// end, a malformed \x or \x00.
std::string UnescapeText(const std::string& text);
