// The file list view (control 401 of the main dialog): the user's view of the archive and the
// extraction's work list. An item's data is its record's index in Entries; its selection says
// whether it is extracted.
#pragma once

#include <string>

#include "archive/archive_entry.h"
#include "startup/FWSFXVars19.h"

// Appends the record to Entries and an item for it at the end of the list: the name with the
// shell's small icon for it (looked up by name and attributes only), the size (empty for 0),
// selected when the header's options let the user choose.
void AddListItem(WindowHandle dialog, const std::string& name, const ArchiveEntry& record,
                 bool isFolder);
