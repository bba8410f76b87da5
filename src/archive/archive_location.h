// Finding the zip archive behind the header block: the end record, the zip64 end records and
// ArchiveBase.
#pragma once

#include <cstdint>

#include "archive/zip_records.h"

// Added to an offset recorded in the archive it gives the position in the open file.
extern std::int64_t ArchiveBase;

// The longest end record: 22 bytes and a comment of 65,535.
constexpr std::uint32_t LongestEndRecord = 22 + 65535;

// Position of the end record: the lowest signature in the last 65,558 bytes behind ArchiveStart
// whose record and comment end exactly at the end of the file. Fatal message 9 when there is
// none, when fewer than 23 bytes lie behind ArchiveStart, or when the file is 4 GiB or larger.
// The file position is left as it was.
std::uint32_t FindEndRecord();

// Reads the zip64 end record through the locator in front of the end record at endPosition, at
// the position the locator records or else directly in front of the locator
// (FindZip64EndRecord). False when there is no locator, or no room for a zip64 end record and its
// locator in front of the end record. A locator that leads to no zip64 end record is fatal
// (message 5 with ExePath) when the end record demands zip64 values, and is ignored (false) when
// it does not. On success *zip64Position is where the record was found.
bool FetchZip64EndRecord(std::uint32_t endPosition, Zip64EndRecord& record,
                         std::uint32_t* zip64Position, bool demanded);

// Runs the search, reads the zip64 end record when a locator precedes the end record (its values
// replace those the end record marks with all ones; without a locator the end record's own
// values stand), sets ArchiveBase and leaves ArchiveHandle on the first central file header.
// Returns the end record and the entry count.
void LocateCentralDirectory(EndRecord& end, std::uint32_t& entryCount);

// Searches an extra-field area for the block with the tag. On success cursor points at the
// block's data and remaining is its size; a block whose size runs past the area sets remaining
// to -1, and an area without the tag sets it to 0, both returning false.
bool FindExtraBlock(const std::uint8_t*& cursor, std::int32_t& remaining, std::uint16_t tag);
