/*
 * Lists the entries of a combined file by running the program's own directory reader on the host.
 * ReadDirectory fills the reader's globals (path, handle, archive start, header, default texts)
 * and calls it; the reader leaves its results in Entries, ListedItems and RecordedBoxes, which
 * PrintEntries prints before ReleaseAll. As this state is global, only one file can be read at a
 * time. Neither function calls PrepareDirectoryReader, so a caller has to run it beforehand.
 */
#include "entry_listing.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "archive/archive_location.h"
#include "archive/entry_list.h"
#include "archive/zip_signatures.h"
#include "default_catalogue.h"
#include "entry_times.h"
#include "extract/crc32.h"
#include "failure.h"
#include "host/host_stand_in.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/os_access.h"
#include "startup/shutdown.h"
#include "strings/text_blocks.h"
#include "text_block.h"
#include "text_escape.h"

namespace {
std::string MethodName(std::uint16_t method) {
  return method == 0 ? "stored" : method == 8 ? "deflated" : std::to_string(method);
}

// The number is the position in the list, counted from 1, while item.Index picks the row of
// Entries. Entries must therefore still be loaded when this runs.
void PrintEntry(int number, const ListedItem& item, std::ostream& out) {
  const ArchiveEntry& entry = Entries[item.Index];
  out << "entry-" << number << ": size=" << entry.UncompressedSize
      << " compressed=" << entry.CompressedSize << " method=" << MethodName(entry.Method)
      << " encrypted=" << (entry.Flags & EntryEncrypted ? "yes" : "no")
      << " dos-time=" << DosTimeText(entry.DosDate, entry.DosTime)
      << " ntfs-modified=" << (entry.NtfsModified != 0 ? FileTimeText(entry.NtfsModified) : "-")
      << " volume=" << entry.DiskNumberStart << " name=" << EscapeText(item.Name) << "\n";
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
  // An earlier call may have filled the global catalogue, so its block is given back before the
  // pointer is overwritten.
  FreeTextBlock(DefaultCatalogue);
  DefaultCatalogue.Bytes = static_cast<std::uint8_t*>(AllocateBlock(block.size()));
  if (DefaultCatalogue.Bytes == nullptr) throw std::bad_alloc();
  std::memcpy(DefaultCatalogue.Bytes, block.data(), block.size());
  DefaultCatalogue.Size = static_cast<std::uint32_t>(block.size());
}

void ReadDirectory(const std::string& path, const CombinedFile& file) {
  // Both lists are globals and would carry over from the file read before; the error text below
  // relies on the boxes being this run's.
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
  // The reader works on a copy of the header with the folders option forced on, so that folder
  // entries are listed too. file.Header stays as it was, and PrintEntries reports the file's own
  // option from there.
  Header = file.Header;
  Header.Options |= OptionFolders;
  try {
    ReadCentralDirectory(nullptr);
  } catch (const ProgramEnded&) {  // the shutdown has run
    // The last recorded box is the message closest to the end of the run, so its text becomes the
    // error.
    throw InputError(RecordedBoxes.empty() ? "the directory reader ended without a message"
                                           : RecordedBoxes.back().Text);
  }
}

void PrintEntries(const std::string& path, const CombinedFile& file, std::ostream& out) {
  ReadDirectory(path, file);
  out << "archive-base: " << ArchiveBase << "\n";
  out << "folder-entries: listed (the file's folders option is "
      << (file.Header.Options & OptionFolders ? "on: the extractor lists them too"
                                              : "off: the extractor leaves them out")
      << ")\n";
  out << "entries: " << ListedItems.size() << "\n";
  int number = 0;
  for (const ListedItem& item : ListedItems) PrintEntry(++number, item, out);
  // A run that was ended has already thrown in ReadDirectory, so the boxes printed here come from
  // a reader that carried on.
  for (const RecordedBox& box : RecordedBoxes) out << "skipped: " << EscapeText(box.Text) << "\n";
  ReleaseAll();
}
