#include "inspect/entry_listing.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "archive/archive_location.h"
#include "archive/entry_list.h"
#include "archive/zip_signatures.h"
#include "header/default_catalogue.h"
#include "text/entry_times.h"
#include "extract/aes_entry.h"
#include "extract/crc32.h"
#include "base/failure.h"
#include "host/host_stand_in.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/os_access.h"
#include "startup/shutdown.h"
#include "strings/text_blocks.h"
#include "header/text_block.h"

namespace {
std::string MethodName(std::uint16_t method) {
  return method == 0 ? "stored" : method == 8 ? "deflated" : method == 14 ? "lzma" : std::to_string(method);
}

// An encrypted entry's cipher: "zipcrypto", "aes128", "aes192", "aes256" (AE-1 or AE-2), or
// "aes-unknown" for an AES field the extractor does not read.
std::string EncryptionName(const ArchiveEntry& entry) {
  if (entry.Method != MethodAes) return "zipcrypto";
  if (!IsKnownAesField(entry)) return "aes-unknown";
  return "aes" + std::to_string(64 + 64 * entry.AesStrength);
}

// The fields of a listed entry, as the text form prints them in its line. The method is the one
// of the data, also inside an AES entry.
InfoFacts EntryFacts(const ListedItem& item) {
  const ArchiveEntry& entry = Entries[item.Index];
  const bool encrypted = IsEncryptedEntry(entry);
  InfoFacts fields{NumberFact("size", entry.UncompressedSize),
                   NumberFact("compressed", entry.CompressedSize),
                   TextFact("method", MethodName(DataMethod(entry))),
                   YesNoFact("encrypted", encrypted),
                   encrypted ? TextFact("encryption", EncryptionName(entry)) : InfoFact{"encryption", "-", "null"},
                   TextFact("dos-time", DosTimeText(entry.DosDate, entry.DosTime))};
  if (entry.NtfsModified != 0) fields.push_back(TextFact("ntfs-modified", FileTimeText(entry.NtfsModified)));
  else fields.push_back({"ntfs-modified", "-", "null"});
  fields.push_back(NumberFact("volume", entry.DiskNumberStart));
  fields.push_back(TextFact("name", item.Name));
  return fields;
}
}  // namespace

void PrepareDirectoryReader() {
  RaiseZipSignatures();
  BuildCrcTable();
  BuildFixedTables();
}

void LoadDefaultTexts() {
  const std::string text(reinterpret_cast<const char*>(DefaultCatalogueText),
                         DefaultCatalogueTextSize);
  const Bytes block =
      ConcerningFile("built-in default texts", [&] { return EncodeStringBlock(ParseCatalogue(text)); });
  FreeTextBlock(DefaultCatalogue);
  DefaultCatalogue.Bytes = static_cast<std::uint8_t*>(AllocateBlock(block.size()));
  if (DefaultCatalogue.Bytes == nullptr) throw std::bad_alloc();
  std::memcpy(DefaultCatalogue.Bytes, block.data(), block.size());
  DefaultCatalogue.Size = static_cast<std::uint32_t>(block.size());
}

void ReadDirectory(const std::string& path, const CombinedFile& file) {
  RecordedBoxes.clear();
  ListedItems.clear();
  LoadDefaultTexts();
  ExePath = path;
  ArchiveHandle = OpenHostFile(path);
  if (ArchiveHandle == InvalidFile) {
    ReleaseAll();
    throw InputError("cannot open " + path + ": " + std::strerror(errno));
  }
  // The archive lies behind the header block; the reader never looks in front of it. A start
  // beyond 32 bits belongs to a file of 4 GiB or more, which the reader refuses anyway.
  ArchiveStart = static_cast<std::uint32_t>(file.ArchiveStart);
  Header = file.Header;
  Header.Options |= OptionFolders;
  try {
    ReadCentralDirectory(nullptr);
  } catch (const ProgramEnded&) {  // the shutdown has run
    throw InputError(RecordedBoxes.empty() ? "the directory reader ended without a message"
                                           : RecordedBoxes.back().Text);
  }
}

void GatherEntries(const std::string& path, const CombinedFile& file, InfoReport& report) {
  ReadDirectory(path, file);
  report.Facts.push_back(NumberFact("archive-base", ArchiveBase));
  const std::string folders = std::string("listed (the file's folders option is ") +
                              (file.Header.Options & OptionFolders ? "on: the extractor lists them too"
                                                                   : "off: the extractor leaves them out") +
                              ")";
  report.Facts.push_back(TextFact("folder-entries", folders));
  for (const ListedItem& item : ListedItems) report.Entries.push_back(EntryFacts(item));
  for (const RecordedBox& box : RecordedBoxes) report.Skipped.push_back(box.Text);
  report.Listed = true;
  ReleaseAll();
}
