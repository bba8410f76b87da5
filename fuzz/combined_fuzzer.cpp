// Fuzzes what sfxpack info and test read of a combined file that a user downloaded. Input: the
// whole combined file (stub image, header block, zip). info runs as the command does (its JSON
// form when the file's size is odd): the image end, the header block, the Authenticode table, the
// version resource and the icon group, and the directory through the extractor's own reader.
// Then test's in-process part: the directory read again and every listed entry checked as a
// worker checks it, through ExtractEntry into /dev/null (entries that claim more than
// LargestEntry bytes are passed over, as their output takes long but tells nothing new). A
// refused file is an InputError. Besides the sanitizers' and the leak checks it asserts that
// every problem line of the check names a listed entry and holds one line of text, and that the
// reader's shared state is released.

#include <algorithm>
#include <sstream>

#include "archive/archive_location.h"
#include "archive/entry_list.h"
#include "base/failure.h"
#include "commands.h"
#include "fuzz_support.h"
#include "host/host_stand_in.h"
#include "inspect/entry_check.h"
#include "inspect/entry_listing.h"
#include "pe/combined_file.h"
#include "reader_support.h"
#include "startup/FWSFXVars19.h"
#include "startup/shutdown.h"

namespace {
constexpr std::uint64_t LargestEntry = 1 << 20;

void CheckProblemLines(const std::string& lines, std::size_t entries) {
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t tab = lines.find('\t', start), end = lines.find('\n', start);
    Check(tab != std::string::npos && end != std::string::npos && tab < end, "a problem line is INDEX<tab>TEXT");
    Check(tab > start && std::stoul(lines.substr(start, tab - start)) < entries, "a problem line names a listed entry");
    Check(end > tab + 1, "a problem line has its text");
    start = end + 1;
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareDirectoryReader();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetSharedState();
  ResetStandIn();
  const std::string path = WriteInputFile(data, size);
  std::ostringstream out;
  try {
    RunInfo(size % 2 ? Arguments{"--json", path} : Arguments{path}, out);
  } catch (const InputError&) {
  }
  Check(ArchiveHandle == InvalidFile && Entries == nullptr, "info released the reader's state");

  const Bytes bytes(data, data + size);
  CombinedFile file;
  try {
    file = ReadCombinedFile(bytes);
  } catch (const InputError&) {
    return 0;
  }
  if (!file.SignatureOk) return 0;
  try {
    ReadDirectory(path, file);
  } catch (const InputError&) {
    return 0;
  }
  std::vector<CheckedEntry> items = ListedEntries();
  std::erase_if(items, [](const CheckedEntry& item) { return item.Entry.UncompressedSize > LargestEntry; });
  const CheckState state{path, ArchiveBase, SpanMode, std::nullopt};
  ReleaseAll();
  const std::string lines = CheckEntries(items, state, 0, 1);
  ReleaseAll();
  CheckProblemLines(lines, items.size());
  return 0;
}
