// pack/ holds what turns the sources into a combined file or a spanned set: the builder (here)
// and its depfile.
//
// sfxpack create from sources: files and folders packed by sfxpack's own zip writer, zips
// copied entry by entry, into one combined file or a spanned set. Everything is written under
// temporary names and renamed at the end, so a failure leaves no output behind.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "zip/cipher.h"
#include "zip/entry_packing.h"
#include "zip/pending_file.h"
#include "zip/spanned_set.h"
#include "startup/sfx_header.h"
#include "header/string_block.h"

struct BuildSettings {
  std::vector<std::string> Sources;  // folders, files, and files named *.zip taken as zips
  std::vector<std::string> Zips;     // taken as zips whatever their names
  std::string OutPath;
  Bytes Stub;
  SfxHeader Header{};
  StringEntries Strings;
  std::optional<std::string> Licence;  // the licence text as stored (ReadLicenceFile)
  int Level = 6;
  PackMethod Method = PackMethod::Deflate;
  unsigned Jobs = 1;  // the command line gives the number of cores by default
  std::optional<std::string> Password;
  Cipher Encryption = Cipher::Aes256;  // of the packed files, with a password
  SpanSettings Span;
  bool Quiet = false;
  FinishStep Finish;  // run on the combined file before its rename (signing)
  std::vector<std::string> Excludes;             // patterns of files and folders left out
  std::optional<std::int64_t> SourceDateEpoch;   // reproducible output, times clamped to it
  std::optional<std::string> DepfilePath;
  std::vector<std::string> Inputs;  // files the settings came from (stub, settings, lists)
};

// Builds the combined file, and the depfile when asked. Prints warnings ("sfxpack: warning:
// ...", not with Quiet) and notes to err, the disk labels of a disk set and a summary line to
// out (see ReportCreated). The whole source tree is checked before anything is written: one
// InputError names every problem found in it (items that cannot be read, symbolic links whose
// target is missing, names that differ only in case, names the extractor would refuse).
// InputError also for an output inside a source folder or in place of a source, and a combined
// file that would reach 4 GiB.
void BuildArchive(BuildSettings settings, std::ostream& out, std::ostream& err);

// The end of a create that wrote OUT: the depfile (when asked for) names the settings' inputs and
// the further ones given, and the summary line "packed N entries into OUT, M left out" goes to out
// (not with Quiet), M counting what the exclude patterns left out; symbolic links to folders
// that were not followed are counted apart behind it (", L symbolic links to folders not
// followed"), when there are any.
void ReportCreated(const BuildSettings& settings, std::vector<std::string> inputs, std::size_t entries,
                   std::size_t leftOut, std::ostream& out, std::size_t linkedFolders = 0);
