#include "startup/header.h"

#include <cstring>
#include <utility>

#include "archive/zip_signatures.h"
#include "extract/crc32.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/FWSFXVars19.h"
#include "startup/command_line.h"
#include "startup/destination.h"
#include "startup/end_of_image.h"
#include "startup/file_access.h"
#include "startup/launch_checks.h"
#include "startup/little_endian.h"
#include "startup/path_helpers.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

namespace {
enum HeaderString : unsigned {
  StringCaption = 1,
  StringDestination = 2,
  StringRunCommand = 3,
  StringFallback = 4,
  StringStartMessage = 5,
};

// Where the header strings go.
const std::pair<HeaderString, std::string*> HeaderStrings[] = {
    {StringCaption, &Caption},
    {StringDestination, &DestinationSpec},
    {StringRunCommand, &RunCommand},
    {StringFallback, &DestinationFallback},
    {StringStartMessage, &StartMessage},
};

// Head of the compressed string block.
constexpr unsigned CompressedSizeAt = 0, UncompressedSizeAt = 2, CrcAt = 4, CompressedHeadSize = 8;
// Room behind the output, so that the block is never empty, even for U = 0.
constexpr unsigned OutputSlack = 4;

bool EndsTheProgram(int answer) {
  return answer == AnswerCancel || answer == AnswerAbort || answer == AnswerNo ||
         answer == AnswerClose;
}

// The string block as stored: read whole, or decompressed (then the file position is set to
// the end of the header block, whatever the decoder read ahead).
std::vector<std::uint8_t> ReadStringBlock() {
  const std::uint32_t storedSize = Header.HeaderSize - sizeof Header;
  if ((Header.Options & OptionCompressedStrings) == 0) {
    std::vector<std::uint8_t> block(storedSize);
    if (storedSize > 0) ReadArchiveExact(block.data(), static_cast<std::int32_t>(storedSize));
    return block;
  }
  std::optional<std::vector<std::uint8_t>> block = ReadCompressedStrings(storedSize);
  if (!block) FatalArchiveCorrupted();
  SeekArchive(SeekFrom::Begin, static_cast<std::int64_t>(ArchiveStart) + Header.HeaderSize);
  return std::move(*block);
}
}  // namespace

std::optional<std::vector<std::uint8_t>> ReadCompressedStrings(std::uint32_t limit) {
  std::uint8_t head[CompressedHeadSize];
  ReadArchiveExact(head, sizeof head);
  const std::uint16_t compressedSize = LittleU16(head + CompressedSizeAt);
  const std::uint16_t uncompressedSize = LittleU16(head + UncompressedSizeAt);
  if (compressedSize > limit) return std::nullopt;

  std::vector<std::uint8_t> block(uncompressedSize + OutputSlack);
  MemoryOutput = block.data();
  RunningCrc = 0xFFFFFFFF;
  UncompressedLeft = uncompressedSize;
  CompressedLeft = compressedSize;
  // From ArchiveHandle; WriteOutput ends the program beyond U bytes.
  const DecodeOutcome outcome = Inflate(nullptr, 0);
  block.erase(block.begin() + (MemoryOutput - block.data()), block.end());  // what was written
  MemoryOutput = nullptr;
  if (outcome != DecodeOutcome::Done || (RunningCrc ^ 0xFFFFFFFF) != LittleU32(head + CrcAt))
    return std::nullopt;
  return block;
}

void ReadHeader() {
  ArchiveStart = EndOfImage();
  MemoryOutput = nullptr;
  SeekArchive(SeekFrom::Begin, ArchiveStart);
  ReadArchiveExact(&Header, sizeof Header);
  if (Header.Signature != SfxSignature || Header.HeaderSize < sizeof Header)
    FatalArchiveCorrupted();

  {
    std::vector<std::uint8_t> bytes = ReadStringBlock();
    const CatalogueBlock strings{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    for (const auto& [id, text] : HeaderStrings) *text = LookupString(strings, id);
    if (Caption.empty()) Caption = MessageText(MsgDefaultCaption);
  }

  // Judged before anything below changes them: a destination or start message that only
  // becomes empty through expansion still counts as given.
  const bool noDestination = DestinationSpec.empty();
  const bool noStartMessage = StartMessage.empty();

  ResolveDestination(DestinationStep::Markers, noDestination);
  if ((Header.Options & OptionExpandVariables) != 0) {
    for (std::string* text : {&DestinationSpec, &Caption, &StartMessage, &RunCommand})
      *text = ExpandVariables(*text);
  }
  // A destination on the command line is taken as it stands, in the place of the header's.
  if (Switches.GivesDestination)
    DestinationFolder = FullPathOf(Switches.Destination);
  else
    ResolveDestination(DestinationStep::Folder, noDestination);

  if (!noStartMessage &&
      EndsTheProgram(ShowMessageBox(nullptr, StartMessage, Caption, Header.StartMessageStyle)))
    EndProgram(0);

  LaunchChecks();

  // A central file header right behind the block: this file holds only the directory of a set
  // of numbered volumes.
  std::uint8_t next[4];
  ReadArchiveExact(next, sizeof next);
  SpanMode = LittleU32(next) == CentralHeaderSignature ? 2 : 0;
  ArchiveStart = static_cast<std::uint32_t>(SeekArchive(SeekFrom::Current, -4));
}
