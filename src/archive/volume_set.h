// Naming of the volume files of a spanned archive whose last volume is the own file.
#pragma once

#include <string>

extern std::string VolumeBaseName;   // folder and own file name without extension
extern std::string VolumeExtension;  // ".zip"
extern std::string VolumeFolder;     // folder of the own file, with a trailing backslash
extern bool VolumesOnFixedDrive;     // VolumeFolder is on a fixed, remote or RAM drive

// Sets the names above and SpanMode: 2 for numbered files beside the own file, 1 for
// removable disks (not a fixed drive and no first volume file beside the own file).
void PrepareVolumeSet();
