// The entries of a combined file as the extractor's own directory reader lists them, run over
// the host stand-in: its message boxes are recorded and answered OK, and the end of the program
// it would cause comes back as ProgramEnded.
#pragma once

#include <string>

#include "pe/combined_file.h"
#include "inspect/info_report.h"

// What the reader needs set up once in a process before its first run: the zip signatures raised
// the CRC-32 table and the decoder's fixed tables built, as the extractor does at its start.
// sfxpack's zip scans and writers use the raised signatures too.
void PrepareDirectoryReader();

// The built-in default texts as the reader's default catalogue (freed by its shutdown).
void LoadDefaultTexts();

// Opens the combined file at path as the reader's archive and reads its directory as the
// extractor would, but with folder entries listed: Entries, ListedItems and the boxes of refused
// names are left for the caller, who runs ReleaseAll. When the reader ends the program,
// InputError carries the text of its last box; its shutdown has run then.
void ReadDirectory(const std::string& path, const CombinedFile& file);

// Reads the directory of the combined file at path (file is what ReadCombinedFile made of it)
// as the extractor would, but with folder entries listed whatever the file's options say, and
// adds the "archive-base" and "folder-entries" facts, the listed entries and the texts of the
// entries the reader refused for their names to the report. When the reader ends the program,
// InputError carries the text of its last box. The reader's shared state is released in both
// cases.
void GatherEntries(const std::string& path, const CombinedFile& file, InfoReport& report);
