#include "archive/archive_location.h"
#include "archive/entry_list.h"
#include "archive/volume_set.h"
#include "archive/zip_signatures.h"
#include "dialogs/file_list.h"
#include "startup/file_access.h"
#include "startup/sfx_header.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

void ReadCentralDirectory(WindowHandle owner) {
  EndRecord end;
  std::uint32_t count = 0;
  LocateCentralDirectory(end, count);
  // A file that carries only the directory belongs to a volume set whatever its end record says:
  // without the set's names and drive its volumes would be looked for nowhere.
  if (end.ThisDisk != 0 || SpanMode != 0) PrepareVolumeSet();

  for (std::uint32_t n = 0; n < count; ++n) {
    CentralFileHeader header;
    ReadArchiveExact(&header, sizeof header);
    if (header.Signature != CentralHeaderSignature || header.NameLength == 0 ||
        header.NameLength > LongestEntryName)
      FatalArchiveCorrupted();
    char rawName[LongestEntryName + 1];
    ReadArchiveExact(rawName, header.NameLength);
    rawName[header.NameLength] = 0;
    const std::uint16_t extraRead =
        header.ExtraLength < ExtraFieldReadLimit ? header.ExtraLength : ExtraFieldReadLimit;
    if (extraRead > 0) ReadArchiveExact(GrowScratch(extraRead), extraRead);

    ArchiveEntry entry;
    CopyCentralHeader(header, entry);
    bool valid = false;
    const std::string name = EntryName(entry, rawName, &valid);
    if (!valid) {
      const std::string text = MessageText(MsgInvalidFilename) + " \"" + name + "\"";
      if (ShowMessageBox(owner, text, MessageText(MsgErrorCaption),
                         BoxOkCancel | BoxIconError, MsgInvalidFilename) == AnswerCancel)
        return;
    } else {
      const bool folder = !name.empty() && name.back() == '\\';
      if (!folder || (Header.Options & OptionFolders)) AddListItem(owner, name, entry, folder);
    }
    SeekArchive(SeekFrom::Current,
                static_cast<std::int64_t>(header.CommentLength) + (header.ExtraLength - extraRead));
  }
}
