// Archives spread over volumes: numbered files beside the own file (SpanMode 2) or removable
// disks labelled "PKBACK# 001", ... that each hold a file of the same name (SpanMode 1). Before an
// entry of such an archive is extracted, its local header and data are gathered, volume by
// volume, into a temporary file, from which the entry is then extracted as from an archive.
#pragma once

#include <cstdint>
#include <string>

#include "startup/FWSFXVars19.h"

extern std::int32_t CurrentVolume;  // disk number of the volume opened last; -1 before the first
extern std::string SpanCopyPath;    // the temporary file, named once per process
extern FileHandle SpanCopyHandle;

// Returns when the volume with the disk number is the open archive, asking for it when needed;
// a refused prompt or a volume that cannot be opened ends the program.
void EnsureVolume(WindowHandle owner, std::uint16_t disk);

// Whether the volume is usable as it stands. On a removable disk with the right label the file
// of that disk is opened here, anew each time.
bool VolumeReady(std::uint16_t disk);

// Closes the archive, asks for the volume unless the volumes are on a fixed drive (again and
// again on a disk with a wrong label; Cancel ends the program), opens it and records it.
void SwitchVolume(WindowHandle owner, std::uint16_t disk);

// The volume number n in at least three digits: "001", "042", "1000".
std::string VolumeNumberText(std::uint32_t n);

// The volume's file: VolumeBaseName + number text + VolumeExtension (the disk's plain name for
// an empty number text).
std::string VolumeFileName(const std::string& numberText);

// Reads count bytes from the archive in pieces of at most 8,192, going on with the next volume
// whenever one ends (disk counts up), and appends them to SpanCopyHandle when write is set. A
// count of at most 8,192 lands in the buffer in file order; a longer one passes through its
// start. A short read before a volume's end, or in an archive that is not spanned, is fatal.
void CopyAcrossVolumes(WindowHandle owner, std::uint8_t* buffer, std::uint32_t count, bool write,
                       std::uint16_t& disk);

// Copies the entry of CurrentEntry, whose local header is at position on the open volume, into
// SpanCopyPath, then makes that file the archive: position becomes 0 and savedHandle is the
// volume on which the entry ended.
void CopyEntryToTemp(WindowHandle owner, std::int64_t& position, FileHandle& savedHandle);

// After such an entry: the volume is the archive again and the temporary file is closed and
// deleted (a close failure is reported, not fatal).
void DiscardTemporaryVolume(WindowHandle owner, FileHandle savedHandle);
