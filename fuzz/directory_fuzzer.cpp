// Fuzzes ReadCentralDirectory with arbitrary zip data behind a prefix that stands for the stub
// and its header block. Input: an options byte (bit 0: folders are listed), a byte of answers to
// the invalid-name boxes (bit i set: the i-th box is answered Cancel, else OK), then the zip
// data. Returning and ending the program (ProgramEnded) are the expected outcomes. Besides the
// sanitizers' and the leak checks it asserts that every listed item has a name of the Windows
// form (not empty, no "/" or "?"), that folders are listed only with the option and end in a
// backslash, and, when the reading returns, that Entries holds exactly the listed items with
// names of 1 to 500 bytes.

#include "archive/entry_list.h"
#include "archive/zip_signatures.h"
#include "extract/crc32.h"
#include "fuzz_support.h"
#include "host/host_stand_in.h"
#include "startup/FWSFXVars19.h"
#include "startup/sfx_header.h"
#include "startup/shutdown.h"
#include "strings/FWSFXStrings19.h"

namespace {

constexpr std::size_t ControlBytes = 2;
constexpr std::size_t PrefixSize = 64;

void CheckListedItems() {
  for (std::size_t i = 0; i < ListedItems.size(); ++i) {
    const ListedItem& item = ListedItems[i];
    Check(!item.Name.empty(), "a listed name is not empty");
    Check(item.Name.find_first_of("/?") == std::string::npos, "a listed name has no '/' or '?'");
    Check(item.Index == static_cast<int>(i), "items are listed in the order of Entries");
    Check(item.IsFolder == (item.Name.back() == '\\'), "folders, and only they, end in a backslash");
    Check(!item.IsFolder || (Header.Options & OptionFolders) != 0, "folders are listed only with the option");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BuildCrcTable();  // names from Unicode path blocks are checked against their CRC-32
  RaiseZipSignatures();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < ControlBytes) return 0;
  ResetSharedState();
  ResetStandIn();
  ExePath = "directory.exe";
  LoadFuzzTexts();
  Header.Options = (data[0] & 1) != 0 ? OptionFolders : 0;
  for (int bit = 0; bit < 8; ++bit) BoxAnswers.push_back((data[1] >> bit & 1) != 0 ? AnswerCancel : AnswerOk);

  std::vector<std::uint8_t> file(PrefixSize, 0xAA);
  file.insert(file.end(), data + ControlBytes, data + size);
  OpenArchiveFile(file);
  ArchiveStart = PrefixSize;

  try {
    ReadCentralDirectory(nullptr);
  } catch (const ProgramEnded&) {
    Check(Entries == nullptr && EntryCount == 0, "ending the program released the entry list");
    CheckListedItems();
    return 0;
  }
  CheckListedItems();
  Check(EntryCount == static_cast<std::int32_t>(ListedItems.size()), "EntryCount counts the listed items");
  for (std::int32_t i = 0; i < EntryCount; ++i)
    Check(Entries[i].NameLength >= 1 && Entries[i].NameLength <= LongestEntryName,
          "a listed record's name has 1 to 500 bytes");
  ReleaseAll();
  return 0;
}
