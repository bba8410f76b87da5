/*
 * Works out where the volumes of a spanned archive are looked for, from the program's own path and
 * the type of its drive. SpanMode starts as 2 and drops to 1 after the drive and first-volume
 * checks.
 */
#include <windows.h>

#include "archive/volume_set.h"
#include "startup/FWSFXVars19.h"
#include "startup/path_helpers.h"

std::string VolumeBaseName;
std::string VolumeExtension;
std::string VolumeFolder;
bool VolumesOnFixedDrive = false;

void PrepareVolumeSet() {
  if (VolumeBaseName.empty()) VolumeBaseName = NameOfPath(ExePath);
  // The extension is cut before the folder goes in front, so a dot in a folder name cannot be
  // taken for it.
  const std::size_t dot = VolumeBaseName.rfind('.');
  if (dot != std::string::npos) VolumeBaseName.resize(dot);
  VolumeExtension = ".zip";
  const std::string folder = WithTrailingBackslash(FolderOfPath(ExePath));
  VolumeBaseName = folder + VolumeBaseName;
  SpanMode = 2;
  VolumeFolder = folder.empty() ? WithTrailingBackslash(CurrentFolder()) : folder;
  const UINT drive = GetDriveTypeA(VolumeFolder.c_str());
  VolumesOnFixedDrive = drive == DRIVE_FIXED || drive == DRIVE_REMOTE || drive == DRIVE_RAMDISK;
  if (!VolumesOnFixedDrive && !PathExists(VolumeBaseName + "001" + VolumeExtension)) SpanMode = 1;
}
