// The host's stand-ins for the file list and the volume-set naming: list items are recorded so
// that tests see what the user would see.
#include "archive/entry_list.h"
#include "archive/volume_set.h"
#include "dialogs/file_list.h"
#include "host/host_stand_in.h"

std::vector<ListedItem> ListedItems;
int VolumeSetPrepared = 0;

std::string VolumeBaseName;
std::string VolumeExtension;
std::string VolumeFolder;
bool VolumesOnFixedDrive = false;

void AddListItem(WindowHandle, const std::string& name, const ArchiveEntry& record, bool isFolder) {
  ListedItems.push_back({name, AppendEntry(record), isFolder});
}

void PrepareVolumeSet() { ++VolumeSetPrepared; }
