// What the sources of sfxpack create give: the files and empty folders of folder sources (with
// their paths relative to that folder), single files (by their own name), and zips, whose
// entries are copied as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SourceItem {
  std::string Path;               // on disk
  std::string Name;               // as stored: parts joined by "/", a folder's ends with "/"
  bool Folder = false;
  std::uint64_t Size = 0;
  std::uint64_t ModifiedFileTime = 0;  // Windows FILETIME (UTC, 100 ns since 1601)
  std::uint64_t CreatedFileTime = 0;   // the birth time, or the modification time without one
  std::int64_t ModifiedSeconds = 0;    // Unix time, for the DOS time
  std::uint32_t Mode = 0;              // st_mode
  bool UtcDosTime = false;             // the DOS time in UTC rather than local time
};

struct Sources {
  std::vector<SourceItem> Items;  // in the order of the sources, each folder sorted by name
  std::vector<std::string> Zips;
  std::vector<std::string> Warnings;       // special files left out
  std::vector<std::string> LinkedFolders;  // symbolic links to folders, left out (not followed)
  std::vector<std::string> Folders;        // every folder walked, for the depfile
  std::size_t LeftOut = 0;                 // files and folders the exclude patterns left out
  std::vector<std::string> Problems;       // what keeps the sources from being packed
};

// Collects the sources, walking every one to its end whatever it finds. A file whose name ends
// in .zip (any case) is taken as a zip. A file or folder that one of the exclude patterns
// matches (on its name inside the archive) is left out and counted, a folder with all it holds;
// a folder of which everything was left out gets no folder entry. Problems lists, in the order
// of the walk, each source that does not exist, item or folder that cannot be read, symbolic
// link whose target is missing (with the --exclude that leaves it out), and then each pair of
// names that differ only in case (with the --exclude that leaves the second out); the caller
// reports them.
Sources CollectSources(const std::vector<std::string>& paths, const std::vector<std::string>& excludes);

// The Windows FILETIME (100 ns since 1601) of a Unix time.
std::uint64_t FileTimeOfUnix(std::int64_t seconds, std::int64_t nanoseconds = 0);

// The MS-DOS time and date (local time, or UTC when utc is set, rounded up to two seconds,
// within 1980..2107).
void DosTimeOf(std::int64_t unixSeconds, bool utc, std::uint16_t& time, std::uint16_t& date);
