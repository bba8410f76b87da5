// A spanned set: the entries' local records in volume files, and the stub with the header block
// and the central directory, whose end record names a disk above 0. The extractor recognises
// such a stub by the central file header directly behind its header block.
//
// Numbered volumes lie beside the stub: for OUT/setup.exe they are OUT/setup001.zip,
// setup002.zip, ... For removable disks each disk gets a folder OUT/setup-diskNNN holding
// setup.zip, and the last one also the stub; the extractor asks for each disk by its label
// "PKBACK# NNN".
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "zip/central_record.h"
#include "zip/pending_file.h"
#include "zip/record_sink.h"

struct SpanSettings {
  std::uint64_t VolumeSize = 0;
  bool Disks = false;
};

// The volume set for the output path: the file of each volume number, in the naming above.
VolumeSet VolumesFor(const std::string& outPath, const SpanSettings& settings);

// Where the stub goes: the output path, or for disks the last disk's folder.
std::string StubPathFor(const std::string& outPath, const SpanSettings& settings, std::uint32_t volumes);

// Writes the stub (front: stub image and header block) with the directory of the records, whose
// places the volumes have given them, runs the step on it, commits the volumes and then the
// stub, and prints for disks which folder goes on which labelled disk. The directory lies on
// disk volumes.Count().
void FinishSpannedSet(const Bytes& front, const std::vector<CentralRecord>& records,
                      VolumeSet& volumes, const std::string& outPath,
                      const SpanSettings& settings, const FinishStep& step, std::ostream& out);
