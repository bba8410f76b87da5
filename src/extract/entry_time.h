// The last-write time an entry gives its file, for the overwrite policy that replaces only older
// files. Times are FILETIME values: 100 ns since 1601, UTC.
#pragma once

#include <cstdint>

#include "archive/archive_entry.h"

// How much later an entry must be to count as newer: FAT and exFAT keep last-write times in steps
// of 2 seconds, so a file written from an entry can come back up to that much earlier.
constexpr std::uint64_t NewerMargin = 2 * 10'000'000;

// The time the extraction sets as the file's last write: the NTFS time where the entry has NTFS
// times (a creation time other than 0), else its MS-DOS time taken as local time, converted as
// SetDosFileTime converts it. 0 when there is none.
std::uint64_t EntryWriteTime(const ArchiveEntry& entry);

// Whether the entry is more than NewerMargin later than a file of that last-write time; a file
// time of 0 (no file, or none could be read) is older than any entry with a time, and an entry
// without a time (0) is newer than no file.
bool EntryIsNewer(const ArchiveEntry& entry, std::uint64_t fileTime);
