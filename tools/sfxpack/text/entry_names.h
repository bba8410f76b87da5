// The names sfxpack stores: what the extractor refuses or Windows cannot create is an error,
// what only some ANSI code pages can hold is a warning.
#pragma once

#include <string>

// Why the extractor would refuse the stored name (UTF-8, parts joined by "/") or Windows would
// not create it, or "" when it is fine: empty, more than 500 bytes, not UTF-8, a "?", ":",
// "\", control characters or one of < > " | *, an empty part, a part of only dots and spaces
// (".." among them), or a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$) as a
// part, in any case, also with an extension or trailing dots and spaces.
std::string NameProblem(const std::string& name);

// Whether every character of the UTF-8 name is in the Western code page 1252.
bool FitsWesternCodePage(const std::string& name);

// Whether the name has bytes above 0x7F (and so is stored with the UTF-8 flag).
bool IsNonAscii(const std::string& name);
