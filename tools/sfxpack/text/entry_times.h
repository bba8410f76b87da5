// The times of a zip entry as ISO 8601 texts.
#pragma once

#include <cstdint>
#include <string>

// An MS-DOS date and time (local time, in two-second steps) as "YYYY-MM-DDTHH:MM:SS", the
// fields as they are stored: a date of 0 shows as 1980-00-00.
std::string DosTimeText(std::uint16_t date, std::uint16_t time);

// A Windows FILETIME (100-nanosecond units since 1601-01-01 UTC) as
// "YYYY-MM-DDTHH:MM:SS.fffffffZ", exact to the unit.
std::string FileTimeText(std::uint64_t fileTime);
