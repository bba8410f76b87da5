/*
 * Turns files, folders and existing zips into one self-extracting file or a set of volumes.
 * BuildArchive collects and checks the sources, encodes the header block behind the stub, and
 * opens an output only after that. Packed items and copied zip entries go through the same
 * RecordSink, and the list of central records filled along the way becomes the directory at the
 * end. The order matters: the header's options must be final before they are encoded, and a single
 * file must hold stub and header before its first entry, because positions are taken from the
 * file's size so far.
 */
#include "pack/archive_builder.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "pack/depfile.h"
#include "text/entry_names.h"
#include "base/failure.h"
#include "header/header_block.h"
#include "zip/pack_pipeline.h"
#include "base/path_text.h"
#include "base/progress.h"
#include "zip/reproducible.h"
#include "zip/source_tree.h"
#include "zip/lzma_encoding.h"
#include "zip/zip_layout.h"
#include "zip/zip_source.h"
#include "zip/zip_writer.h"
#include "text/count_text.h"

namespace {
constexpr std::uint64_t LargestCombinedFile = 0xFFFFFFFF;  // the extractor reads 32-bit sizes

// The folder that holds a path, named without a final slash but for the root: "." for a bare name.
std::string FolderOf(const std::string& path) {
  std::string folder = FolderPrefix(path);
  if (folder.size() > 1) folder.pop_back();
  return folder.empty() ? "." : folder;
}

// Resolves links and dots so that two spellings of one folder compare equal; an empty result means
// the path could not be resolved.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The output must not land in a folder being packed, nor take the place of a source file.
void CheckOutputPlace(const std::vector<std::string>& sources, const std::string& outPath) {
  // The folder is resolved rather than the output itself, which need not exist yet.
  const std::string outFolder = RealPath(FolderOf(outPath));
  if (outFolder.empty()) throw InputError("cannot write " + outPath + ": its folder does not exist");
  struct stat outInfo {};
  const bool outExists = ::stat(outPath.c_str(), &outInfo) == 0;
  for (const std::string& source : sources) {
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) continue;  // reported when collected
    if (S_ISDIR(info.st_mode)) {
      const std::string folder = RealPath(source);
      // The added slash keeps siblings apart: with the source /a/src, an output in /a/src/out is
      // refused, while one in /a/src2 is not.
      if (outFolder == folder || outFolder.starts_with(folder + "/")) {
        // Device and inode are compared instead of paths, so a hard link or a symbolic link to the
        // source is recognised too.
        throw InputError("the output " + outPath + " would lie inside the source folder " + source);
      }
    } else if (outExists && info.st_dev == outInfo.st_dev && info.st_ino == outInfo.st_ino) {
      throw InputError("the output " + outPath + " would overwrite the source " + source);
    }
  }
}

constexpr std::size_t ProblemsShown = 50;

// Adds the names that the extractor refuses or Windows cannot create to the problems.
void CheckNames(Sources& sources) {
  for (const SourceItem& item : sources.Items) {
    const std::string problem = NameProblem(item.Name);
    if (!problem.empty()) {
      sources.Problems.push_back(item.Path + ": the name " + item.Name + " cannot be extracted on Windows (" + problem + ")");
    }
  }
}

// Ends the run, before anything is written, when the sources have problems: one alone is the
// error's message; more are shown a line each (the first ProblemsShown of them), then counted.
// The lines after the first carry the "sfxpack: " that the front end puts before the first.
void ThrowProblems(const std::vector<std::string>& problems) {
  if (problems.empty()) return;
  if (problems.size() == 1) throw InputError(problems[0]);
  std::string message;
  // Each shown problem ends by starting the next line, which the count finally fills. With 52
  // problems, 50 lines are followed by "52 problems in the sources, 2 of them not shown; nothing
  // was written".
  for (std::size_t i = 0; i < problems.size() && i < ProblemsShown; ++i) message += problems[i] + "\nsfxpack: ";
  message += CountText(problems.size(), "problem", "problems") + " in the sources";
  if (problems.size() > ProblemsShown) message += ", " + std::to_string(problems.size() - ProblemsShown) + " of them not shown";
  throw InputError(message + "; nothing was written");
}

// The symbolic links to folders that the walk left out, in one warning.
void WarnAboutLinkedFolders(const std::vector<std::string>& links, std::ostream& err) {
  constexpr std::size_t Named = 3;
  if (links.empty()) return;
  if (links.size() == 1) {
    err << "sfxpack: warning: " << links[0] << ": a symbolic link to a folder, left out (not followed)\n";
    return;
  }
  err << "sfxpack: warning: " << links.size() << " symbolic links to folders left out (not followed): ";
  // Five links print as the first three, separated by commas, and then "and 2 more".
  for (std::size_t i = 0; i < links.size() && i < Named; ++i) err << (i ? ", " : "") << links[i];
  if (links.size() > Named) err << " and " << links.size() - Named << " more";
  err << "\n";
}

void WarnAboutCodePages(const Sources& sources, bool quiet, std::ostream& err) {
  for (const SourceItem& item : sources.Items) {
    if (!quiet && !FitsWesternCodePage(item.Name)) {
      err << "sfxpack: warning: " << item.Name << ": a character outside the Western code page "
          << "(1252); the name extracts on Windows 10 1903 and later everywhere, before that only "
          << "where the user's ANSI code page holds it\n";
    }
  }
}

void CheckSize(std::uint64_t size) {
  // A size of exactly 4294967295 bytes still passes; one byte more throws.
  if (size > LargestCombinedFile) {
    throw InputError("the combined file would reach 4 GiB, which the extractor cannot read; "
                     "use --volume-size to write a spanned set");
  }
}

// Writes the central directory and the end record behind the entries and renames the file.
void FinishSingleFile(PendingFile& single, const std::vector<CentralRecord>& directory,
                      const FinishStep& finish) {
  // The size before this write is where the directory starts, counted from the beginning of the
  // file with stub and header included.
  const Bytes central = EncodeCentralDirectory(directory, single.Size(), 0);
  single.Write(central.data(), central.size());
  // Checked again here because the directory itself adds bytes, and copied zip entries were not
  // measured one by one. It must come before the finish step and the rename, so that a file that
  // is too large never gets its final name.
  CheckSize(single.Size());
  single.Finish(finish);
  single.Commit();
}
}  // namespace

void BuildArchive(BuildSettings settings, std::ostream& out, std::ostream& err) {
  Sources sources = CollectSources(settings.Sources, settings.Excludes);
  CheckNames(sources);
  ThrowProblems(sources.Problems);
  if (settings.SourceDateEpoch) MakeReproducible(sources.Items, *settings.SourceDateEpoch);
  // Zips named outright follow those found among the sources, and their entries are copied in that
  // order.
  sources.Zips.insert(sources.Zips.end(), settings.Zips.begin(), settings.Zips.end());
  CheckOutputPlace(settings.Sources, settings.OutPath);
  if (!settings.Quiet) {
    for (const std::string& warning : sources.Warnings) err << "sfxpack: warning: " << warning << "\n";
    WarnAboutLinkedFolders(sources.LinkedFolders, err);
  }
  WarnAboutCodePages(sources, settings.Quiet, err);
  // The extractor refuses an archive that holds nothing but its end record.
  if (sources.Items.empty() && sources.Zips.empty()) {
    throw InputError("nothing to pack: the sources hold no files and no folders");
  }
  const bool folders = std::any_of(sources.Items.begin(), sources.Items.end(),
                                   [](const SourceItem& item) { return item.Folder; });
  // This has to happen before EncodeHeaderBlock below, since a later change to the options would
  // not reach the written header.
  if (folders && !(settings.Header.Options & OptionFolders)) {
    settings.Header.Options |= OptionFolders;
    if (!settings.Quiet) {
      err << "sfxpack: note: option folders (0x0800) set: the extractor creates empty folders only "
             "with it\n";
    }
  }
  if (settings.Method == PackMethod::Lzma && !settings.Quiet) {
    err << "sfxpack: note: --method lzma: " << LzmaTradeOff << "\n";
  }
  // The zips are read into memory and scanned before an output is opened, so an unreadable one
  // ends the run early. Both vectors run parallel to sources.Zips, and the copy loop below relies
  // on the shared index.
  std::vector<Bytes> zips;
  std::vector<ZipLayout> layouts;
  for (const std::string& path : sources.Zips) {
    zips.push_back(ReadFileBytes(path));
    layouts.push_back(ConcerningFile(path, [&] { return ScanZip(zips.back()); }));
  }

  // The stub is moved out to spare a copy, so settings.Stub must not be used after this line.
  Bytes front = std::move(settings.Stub);
  const Bytes headerBlock = EncodeHeaderBlock(settings.Header, settings.Strings, settings.Licence);
  front.insert(front.end(), headerBlock.begin(), headerBlock.end());
  const bool spanning = settings.Span.VolumeSize != 0;
  std::optional<PendingFile> single;
  std::optional<VolumeSet> volumes;
  std::unique_ptr<RecordSink> sink;
  // A volume set is a sink itself and gets the front only when it is finished; a single file gets
  // the front at once and needs an adapter. That adapter refers to the file in single, which is
  // declared earlier and therefore outlives it.
  if (spanning) {
    volumes.emplace(VolumesFor(settings.OutPath, settings.Span));
  } else {
    single.emplace(settings.OutPath);
    single->Write(front.data(), front.size());
    sink = std::make_unique<SingleFileSink>(*single);
  }
  RecordSink& records = spanning ? static_cast<RecordSink&>(*volumes) : *sink;

  std::uint64_t totalBytes = 0;
  for (const SourceItem& item : sources.Items) totalBytes += item.Size;
  std::vector<CentralRecord> directory;
  {
    // The block limits the progress display to the packing; it is gone before zips are copied or
    // the summary is printed.
    Progress progress(err, !settings.Quiet, sources.Items.size(), totalBytes);
    const PackSettings pack{{settings.Method, settings.Level}, settings.Jobs, FolderOf(settings.OutPath)};
    PackInOrder(sources.Items, pack, [&](std::size_t index, PackedData& data) {
      const SourceItem& item = sources.Items[index];
      // Encryption adds bytes to the compressed data, so its overhead counts towards the limit.
      // With an overhead of n bytes, the largest compressed size accepted is 4294967294 - n.
      if (spanning && data.CompressedSize + (settings.Password ? CipherOverhead(settings.Encryption) : 0) >= 0xFFFFFFFF) {
        throw InputError(item.Path + ": a compressed size of 4 GiB or more cannot span volumes");
      }
      directory.push_back(WriteEntry(records, item, data, settings.Password, settings.Encryption));
      // Measuring after each entry stops a run that has grown too large without packing the
      // remaining items.
      if (!spanning) CheckSize(single->Size());
      progress.Done(item.Size);
    });
  }
  for (std::size_t i = 0; i < zips.size(); ++i) {
    ConcerningFile(sources.Zips[i], [&] { CopyZipEntries(records, zips[i], layouts[i], spanning, directory); });
  }

  if (spanning) {
    FinishSpannedSet(front, directory, *volumes, settings.OutPath, settings.Span, settings.Finish, out);
  } else {
    FinishSingleFile(*single, directory, settings.Finish);
  }
  // Folders are listed besides their files because adding or removing a file changes the folder's
  // time, which lets a build tool notice it.
  std::vector<std::string> inputs = sources.Folders;
  for (const SourceItem& item : sources.Items) inputs.push_back(item.Path);
  inputs.insert(inputs.end(), sources.Zips.begin(), sources.Zips.end());
  ReportCreated(settings, std::move(inputs), directory.size(), sources.LeftOut, out,
                sources.LinkedFolders.size());
}

// Both endings of BuildArchive meet here once the output is complete. Quiet silences the summary
// line only; a requested depfile is written regardless. The inputs are taken by value because the
// settings' own files are inserted in front of them.
void ReportCreated(const BuildSettings& settings, std::vector<std::string> inputs, std::size_t entries,
                   std::size_t leftOut, std::ostream& out, std::size_t linkedFolders) {
  if (settings.DepfilePath) {
    inputs.insert(inputs.begin(), settings.Inputs.begin(), settings.Inputs.end());
    WriteDepfile(*settings.DepfilePath, settings.OutPath, inputs);
  }
  if (!settings.Quiet) {
    out << "packed " << CountText(entries, "entry", "entries") << " into " << settings.OutPath << ", " << leftOut << " left out";
    if (linkedFolders) out << ", " << CountText(linkedFolders, "symbolic link", "symbolic links") << " to folders not followed";
    out << "\n";
  }
}
