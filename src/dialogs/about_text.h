// The text of the main dialog's about box.
#pragma once

#include <string>

// The version as the about box shows it; the one text besides the catalogue's.
inline constexpr const char* VersionText = "1.9.0.0028";

// The product title (message 29), " version ", VersionText, then messages 61 to 66 as they stand:
// they carry their own line breaks and spacing.
std::string AboutText();
