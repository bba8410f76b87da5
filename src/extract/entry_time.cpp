#include "extract/entry_time.h"

#include "startup/os_access.h"

std::uint64_t EntryWriteTime(const ArchiveEntry& entry) {
  // The same choice as the extraction makes: NTFS times only with a creation time.
  if (entry.NtfsCreated != 0) return entry.NtfsModified;
  return DosTimeAsFileTime(entry.DosTime + entry.DosDate * 65536u);
}

bool EntryIsNewer(const ArchiveEntry& entry, std::uint64_t fileTime) {
  // A file time of 0 needs no case of its own: every entry of a real time is newer than that.
  return EntryWriteTime(entry) > fileTime + NewerMargin;
}
