// The entry list: every central-directory entry the file list shows, in directory order, and the
// scratch buffer in which extra fields are read.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive_entry.h"
#include "archive/zip_records.h"
#include "startup/FWSFXVars19.h"

extern ArchiveEntry* Entries;
extern std::int32_t EntryCount;
extern std::uint8_t* ScratchBuffer;
extern std::int32_t ScratchSize;

// Names are held whole up to this length; a longer one means a damaged directory.
constexpr std::uint16_t LongestEntryName = 500;
// At most this much of an entry's extra field is read.
constexpr std::uint16_t ExtraFieldReadLimit = 2048;

// Reads the whole central directory and hands each entry with an acceptable name to the file
// list (AddListItem). An invalid name gets an OK/Cancel box owned by owner: OK skips the entry,
// Cancel ends the reading with the entries listed so far. A damaged directory is fatal.
void ReadCentralDirectory(WindowHandle owner);

// Fills the record from the 46 header bytes and from the entry's extra field, which is in
// ScratchBuffer (ExtraLength bytes, at most ExtraFieldReadLimit of them read). Zip64 values that
// the header demands but the extra field lacks are fatal (message 5).
void CopyCentralHeader(const CentralFileHeader& header, ArchiveEntry& entry);

// The entry's name as a Windows path text in the ANSI code page, from the Unicode path block,
// the UTF-8 flag, UTF-8 bytes from a Unix or macOS host, the legacy OEM code page of DOS-like
// hosts or the legacy ANSI code page (LegacyOemCodePage, LegacyAnsiCodePage). *valid is false
// for a question mark, a UTF-8 source that is not valid UTF-8, a character the ANSI code page
// cannot hold exactly, or an empty result.
std::string EntryName(const ArchiveEntry& entry, const char* rawName, bool* valid);

// The scratch buffer with room for at least n bytes (its contents are not kept when it grows),
// or null for n <= 0. No memory ends the program with "no memory".
std::uint8_t* GrowScratch(std::int32_t n);

// The room for records that Entries grows to when it holds count records and is full: 64 at
// first, then twice as many each time (128, 256, ...), so that listing n entries copies fewer
// than 2n records in all; 0 while there is room left.
std::int32_t GrownEntryRoom(std::int32_t count);

// Appends a copy of the record to Entries, growing it by GrownEntryRoom; returns its index.
std::int32_t AppendEntry(const ArchiveEntry& record);

// Frees Entries and the scratch buffer; the shutdown calls it.
void ReleaseEntryList();
