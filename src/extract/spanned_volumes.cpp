/*
 * Gathers one entry of a multi-volume archive into a temporary file, so that the code after it can
 * read the entry from a single handle. CopyEntryToTemp runs the copy twice, first for the fixed
 * local header and then for the rest, whose length that header gives; the copy changes volumes
 * through SwitchVolume whenever one runs out. All of it works on the shared ArchiveHandle and
 * ExePath, so each CopyEntryToTemp needs a DiscardTemporaryVolume with the handle it saved.
 */
#include "extract/spanned_volumes.h"

#include <cstring>

#include "archive/archive_entry.h"
#include "archive/archive_location.h"
#include "archive/volume_set.h"
#include "archive/zip_records.h"
#include "archive/zip_signatures.h"
#include "startup/file_access.h"
#include "startup/path_helpers.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

std::int32_t CurrentVolume = -1;
std::string SpanCopyPath;
FileHandle SpanCopyHandle = InvalidFile;

namespace {
constexpr std::uint32_t CopyPiece = 8192;
constexpr const char* DiskLabelPrefix = "PKBACK# ";

void CloseArchiveOrEnd() {
  if (!CloseHandleChecked(ArchiveHandle)) FatalError(MsgCannotClose, ExePath.c_str());
}

// Opens ExePath as the archive; offsets of a volume count from its own start.
void OpenVolumeOrEnd() {
  ArchiveHandle = OpenReadOnlyFile(ExePath);
  if (ArchiveHandle == InvalidFile) FatalError(MsgCannotOpen, ExePath.c_str());
  ArchiveBase = 0;
}
}  // namespace

std::string VolumeNumberText(std::uint32_t n) { return NumberText(3, n); }

std::string VolumeFileName(const std::string& numberText) {
  std::string name = VolumeBaseName;
  name += numberText;
  name += VolumeExtension;
  return name;
}

bool VolumeReady(std::uint16_t disk) {
  // Disk numbers are never negative, so the initial -1 matches none and the first call goes on to
  // the path or label test.
  if (disk == CurrentVolume) return true;
  // Disks count from 0 but names and labels from 1: disk 0 is "001", disk 41 is "042".
  const std::string number = VolumeNumberText(disk + 1u);
  if (SpanMode != 1) return TextEquals(ExePath, VolumeFileName(number));
  std::string label = DiskLabelPrefix;
  label += number;
  if (!VolumeLabelIs(VolumeFolder, label)) return false;
  // The disk's file is opened anew even when a file of that name is open: it may be the file of
  // the disk that was in the drive before.
  CloseArchiveOrEnd();
  ExePath = VolumeFileName(std::string());
  OpenVolumeOrEnd();
  return true;
}

void EnsureVolume(WindowHandle owner, std::uint16_t disk) {
  if (!VolumeReady(disk)) SwitchVolume(owner, disk);
}

void SwitchVolume(WindowHandle owner, std::uint16_t disk) {
  CloseArchiveOrEnd();
  const std::string number = VolumeNumberText(disk + 1u);
  for (;;) {
    if (!VolumesOnFixedDrive &&
        ShowMessageBox(owner, FillPlaceholders(MessageText(MsgInsertDisk), number, VolumeFolder),
                       Caption, BoxOkCancel, MsgInsertDisk) == AnswerCancel)
      FatalText(std::string());
    ExePath = VolumeFileName(SpanMode == 2 ? number : std::string());
    // With SpanMode 2 this compares the path just built with itself and passes at once; a missing
    // file then ends the program in OpenVolumeOrEnd instead of prompting again.
    if (VolumeReady(disk)) break;
  }
  // On a disk the label test has opened the disk's file already.
  if (ArchiveHandle == InvalidFile) OpenVolumeOrEnd();
  CurrentVolume = disk;
}

void CopyAcrossVolumes(WindowHandle owner, std::uint8_t* buffer, std::uint32_t count, bool write,
                       std::uint16_t& disk) {
  // Decided from the whole count before the loop reduces it; otherwise the tail of a long copy
  // would start to advance through the buffer.
  const bool inOrder = count <= CopyPiece;
  std::uint8_t* at = buffer;
  while (count > 0) {
    const std::uint32_t n = count < CopyPiece ? count : CopyPiece;
    const std::int32_t got = ReadArchive(at, static_cast<std::int32_t>(n));
    // With 3000 bytes left in a volume, a read of 8192 gets 3000: the next volume is opened, those
    // 3000 are written from the buffer, and the loop reads on there.
    if (static_cast<std::uint32_t>(got) != n) {
      const std::int64_t here = SeekArchive(SeekFrom::Current, 0);
      if (SpanMode == 0 || here != SeekArchive(SeekFrom::End, 0)) FatalArchiveCorrupted();
      // The caller's variable moves along, so a second copy starts from the volume on which the
      // first one ended.
      ++disk;
      SwitchVolume(owner, disk);
    }
    if (got > 0) {
      if (write) WriteOutput(SpanCopyHandle, at, static_cast<std::uint32_t>(got), SpanCopyPath.c_str());
      count -= static_cast<std::uint32_t>(got);
      if (inOrder) at += got;
    }
  }
}

void CopyEntryToTemp(WindowHandle owner, std::int64_t& position, FileHandle& savedHandle) {
  if (SpanCopyPath.empty()) {
    SpanCopyPath = MakeTemporaryName();
    if (SpanCopyPath.empty()) FatalError(MsgCannotOpen, ExpandVariables("%temp%").c_str());
  }
  SpanCopyHandle = CreateTemporaryFile(SpanCopyPath);
  if (SpanCopyHandle == InvalidFile) FatalError(MsgCannotWrite, SpanCopyPath.c_str());
  SeekArchive(SeekFrom::Begin, position);

  static std::uint8_t buffer[CopyPiece + 1];  // larger than a stack frame may be
  LocalFileHeader local;
  UncompressedLeft = CopyPiece + 1;
  CopyAcrossVolumes(owner, buffer, sizeof local, true, CurrentEntry.DiskNumberStart);
  std::memcpy(&local, buffer, sizeof local);
  if (local.Signature != LocalHeaderSignature) FatalReadingArchive();
  std::uint32_t rest = static_cast<std::uint32_t>(CurrentEntry.CompressedSize) + local.NameLength +
                       local.ExtraLength;
  // Sizes of 10000 data, 8 name and 0 extra bytes with a descriptor give 10024, copied as 8192 and
  // then 1832 if no volume ends between.
  if (local.Flags & EntryHasDataDescriptor) rest += 16;
  UncompressedLeft = rest;
  CopyAcrossVolumes(owner, buffer, rest, true, CurrentEntry.DiskNumberStart);

  savedHandle = ArchiveHandle;
  ArchiveHandle = SpanCopyHandle;
  position = 0;
}

void DiscardTemporaryVolume(WindowHandle owner, FileHandle savedHandle) {
  // The archive handle is restored before the temporary file is closed, so it never refers to a
  // closed file.
  ArchiveHandle = savedHandle;
  if (!CloseHandleChecked(SpanCopyHandle)) ReportError(owner, MsgCannotClose, SpanCopyPath);
  DeletePath(SpanCopyPath);
}
