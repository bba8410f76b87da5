// Fuzzes the extraction of whole archives: ReadCentralDirectory lists the entries, then each is
// put through the extraction driver's path checks (IsPlainEntryName, StaysInside) and, when they
// let it through, written by ExtractEntry into a temporary folder, as the driver does on
// Windows. Input: an options byte (bit 0: folders are listed; bit 1: the password prompt answers
// "fuzz", the password of the seed archives' encrypted entries), then the zip data behind a
// prefix that stands for the stub and its header block. Returning and ending the program
// (ProgramEnded) are the expected outcomes; entries that claim more than LargestEntry bytes are
// passed over. Besides the sanitizers' and the leak checks it
// asserts that a name the checks let through names a place inside the destination folder (as
// this system resolves "." and ".."), that nothing is created anywhere else, and that the output
// file is closed however an entry ends.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "archive/entry_list.h"
#include "archive/zip_signatures.h"
#include "extract/crc32.h"
#include "extract/extract_entry.h"
#include "extract/target_path.h"
#include "fuzz_support.h"
#include "host/host_stand_in.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/FWSFXVars19.h"
#include "startup/path_helpers.h"
#include "startup/sfx_header.h"
#include "startup/shutdown.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ControlBytes = 1;
constexpr std::size_t PrefixSize = 64;
// Entries that claim more output are not written: the decoder reads one bits past the end of
// its input and would fill the disk up to the claimed size.
constexpr std::uint64_t LargestEntry = 1 << 20;

fs::path Root;         // holds only Destination while an input runs
fs::path Destination;  // the destination folder of each input, emptied after it

// The item's host path: the destination, a separator and its list text with backslashes as
// separators (joined as text, as the driver joins them: a leading separator adds an empty
// component).
fs::path HostPathOf(const std::string& text) {
  std::string path = Destination.string() + '/' + text;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

bool Inside(const fs::path& path) {
  const fs::path resolved = path.lexically_normal();
  const auto [end, _] = std::mismatch(Destination.begin(), Destination.end(), resolved.begin(), resolved.end());
  return end == Destination.end();
}

// Extracts the listed items as the driver does; false when the program ended on the way.
bool ExtractListed() {
  const std::string folder = WithTrailingBackslash(Destination.string());
  const std::string inside = FullPathOf(folder);
  for (const ListedItem& item : ListedItems) {
    const std::string target = folder + item.Name;
    if (!IsPlainEntryName(item.Name) || !StaysInside(target, inside)) continue;
    const fs::path path = HostPathOf(item.Name);
    Check(Inside(path), "a name the path checks let through stays inside the destination");
    std::error_code ec;
    fs::create_directories(item.IsFolder ? path : path.parent_path(), ec);
    if (item.IsFolder || ec || Entries[item.Index].UncompressedSize > LargestEntry) continue;
    bool refused = false;
    try {
      ExtractEntry(nullptr, path.string(), Entries[item.Index], refused);
    } catch (const ProgramEnded&) {
      Check(OutputHandle == InvalidFile, "ending the program closed the output file");
      return false;
    }
    Check(OutputHandle == InvalidFile, "the output file is closed after the entry");
    if (refused) break;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BuildCrcTable();
  BuildFixedTables();
  RaiseZipSignatures();
  std::string pattern = (fs::temp_directory_path() / "extract-fuzz-XXXXXX").string();
  Check(mkdtemp(pattern.data()) != nullptr, "make the temporary folder");
  Root = pattern;
  Destination = Root / "destination";
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(Root, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < ControlBytes) return 0;
  ResetSharedState();
  ResetStandIn();
  PasswordAnswers.clear();
  ExePath = "extract.exe";
  LoadFuzzTexts();
  Header.Options = (data[0] & 1) != 0 ? OptionFolders : 0;
  if ((data[0] & 2) != 0) PasswordAnswers.assign(3, "fuzz");
  std::error_code ec;
  fs::create_directories(Destination, ec);
  Check(!ec, "make the destination folder");

  std::vector<std::uint8_t> file(PrefixSize, 0xAA);
  file.insert(file.end(), data + ControlBytes, data + size);
  OpenArchiveFile(file);
  ArchiveStart = PrefixSize;

  bool listed = true;
  try {
    ReadCentralDirectory(nullptr);
  } catch (const ProgramEnded&) {
    listed = false;
  }
  if (listed && ExtractListed()) ReleaseAll();

  for (const fs::directory_entry& entry : fs::directory_iterator(Root))
    Check(entry.path() == Destination, "nothing is created outside the destination folder");
  fs::remove_all(Destination, ec);
  return 0;
}
