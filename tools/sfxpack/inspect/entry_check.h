// The check of sfxpack test for one entry: the entry run through the extractor's own entry
// extraction into /dev/null, with its decoder, CRC-32 and decryption, and what the extractor
// would refuse or Windows would not write told as a text.
//
// The extractor's core keeps its state in process-wide globals (the archive handle, the stream
// counters, the CRC, the keys): a process checks entries after Restore, one at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_entry.h"

// The extractor reads combined files of less than 4 GiB.
constexpr std::uint64_t LargestCombinedFile = 0xFFFFFFFF;

// One listed entry, copied out of the reader's lists before they are released.
struct CheckedEntry {
  std::string Name;
  ArchiveEntry Entry;
  bool Folder;
};

// The entries the directory reader has listed (ListedItems with their Entries), in their order.
std::vector<CheckedEntry> ListedEntries();

// The core's state for checking entries: texts, the archive open, the volume naming.
struct CheckState {
  std::string Path;
  std::int64_t Base;
  std::int32_t Span;
  std::optional<std::string> Password;

  // Loads the texts and opens the archive again, as the reader left it for the entries.
  void Restore() const;
};

// What is wrong with the entry for the extractor, or "".
std::string CheckEntry(const CheckedEntry& item, const CheckState& state);

// Restores the state and checks every jobs-th entry from first in this process: one line
// "INDEX<tab>PROBLEM<newline>" per bad entry. The caller runs ReleaseAll afterwards.
std::string CheckEntries(const std::vector<CheckedEntry>& items, const CheckState& state, unsigned first,
                         unsigned jobs);
