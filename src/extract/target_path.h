// Where an entry may be written: every output path stays inside the destination folder, as
// Windows resolves the path.
#pragma once

#include <string>

// True when the list text of an entry may be put behind the destination: no drive or stream
// colon, no component of dots and spaces only (other than "." and empty ones, which Windows
// resolves harmlessly), and no reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$,
// CONOUT$, in any case, with an extension or trailing dots and spaces) as a component.
bool IsPlainEntryName(const std::string& text);

// True when the full path of target begins with inside, the full path of the destination folder
// with its trailing backslash (FullPathOf(WithTrailingBackslash(destination))), case ignored.
bool StaysInside(const std::string& target, const std::string& inside);
