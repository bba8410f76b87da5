#include "startup/header.h"

#include <cstring>
#include <span>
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
#include "startup/licence.h"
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

// Where the header strings go. The first ExpandedStrings are those in which environment
// variables are expanded when the header asks for it: one table for both uses.
const std::pair<HeaderString, std::string*> HeaderStrings[] = {
    {StringCaption, &Caption},
    {StringDestination, &DestinationSpec},
    {StringRunCommand, &RunCommand},
    {StringStartMessage, &StartMessage},
    {StringFallback, &DestinationFallback},
};
constexpr std::size_t ExpandedStrings = 4;

// Header as ReadHeader reads it: through Record, read once into a register, its fields are
// addressed relative to it, without an absolute address (and its base relocation) for each use.
// Record is volatile so that the compiler reads it instead of putting the constant address back
// in each use.
SfxHeader* volatile Record = &Header;

// Head of the compressed string block.
constexpr unsigned CompressedSizeAt = 0, UncompressedSizeAt = 2, CrcAt = 4, CompressedHeadSize = 8;
// Head of the licence record: compressed size, uncompressed size, CRC-32, 32 bits each.
constexpr unsigned LicenceHeadSize = 12;
// Room behind the output, so that the block is never empty, even for U = 0.
constexpr unsigned OutputSlack = 4;

bool EndsTheProgram(int answer) {
  return answer == AnswerCancel || answer == AnswerAbort || answer == AnswerNo ||
         answer == AnswerClose;
}

// The deflate stream of compressedSize bytes at the current position of ArchiveHandle, inflated
// into memory: the bytes written. A stream that is not decoded whole, or a CRC-32 other than the
// one stored (little-endian) at crc, ends the program with message 9, output beyond uncompressedSize with message 11 (WriteOutput's
// bound). The file position afterwards is wherever the decoder stopped reading; MemoryOutput is
// null again.
std::vector<std::uint8_t> InflateToMemory(std::uint32_t compressedSize,
                                          std::uint32_t uncompressedSize,
                                          const std::uint8_t* crc) {
  std::vector<std::uint8_t> block(uncompressedSize + OutputSlack);
  MemoryOutput = block.data();
  RunningCrc = 0xFFFFFFFF;
  UncompressedLeft = uncompressedSize;
  CompressedLeft = compressedSize;
  const DecodeOutcome outcome = Inflate(nullptr, 0);  // from ArchiveHandle
  // What was written; the bytes behind it go one by one, which takes less code than an erase.
  while (block.data() + block.size() != MemoryOutput) block.pop_back();
  MemoryOutput = nullptr;
  if (outcome != DecodeOutcome::Done || (RunningCrc ^ 0xFFFFFFFF) != LittleU32(crc)) FatalArchiveCorrupted();
  return block;
}

// The string block as stored: read whole, or decompressed (then the file position is set to
// the end of the header block, whatever the decoder read ahead).
std::vector<std::uint8_t> ReadStringBlock(const SfxHeader& header) {
  const std::uint32_t storedSize = header.HeaderSize - sizeof header;
  if ((header.Options & OptionCompressedStrings) == 0) {
    std::vector<std::uint8_t> block(storedSize);
    if (storedSize > 0) ReadArchiveExact(block.data(), static_cast<std::int32_t>(storedSize));
    return block;
  }
  std::vector<std::uint8_t> block = ReadCompressedStrings(storedSize);
  SeekArchive(SeekFrom::Begin, static_cast<std::int64_t>(ArchiveStart) + header.HeaderSize);
  return block;
}

// The licence record behind the header block, whose end the file is left at: the text, UTF-8
// with CR LF. A text above LicenceLimit, a damaged stream or a CRC mismatch ends the program
// with message 9.
std::vector<std::uint8_t> ReadLicence(const SfxHeader& header) {
  std::uint8_t head[LicenceHeadSize];
  ReadArchiveExact(head, sizeof head);
  const std::uint32_t compressedSize = LittleU32(head);
  const std::uint32_t textSize = LittleU32(head + 4);
  if (textSize > LicenceLimit) FatalArchiveCorrupted();
  std::vector<std::uint8_t> text = InflateToMemory(compressedSize, textSize, head + 8);
  // The combined file is below 4 GiB: its offsets take 32 bits.
  SeekArchive(SeekFrom::Begin, ArchiveStart + header.HeaderSize + LicenceHeadSize + compressedSize);
  return text;
}
}  // namespace

std::vector<std::uint8_t> ReadCompressedStrings(std::uint32_t limit) {
  std::uint8_t head[CompressedHeadSize];
  ReadArchiveExact(head, sizeof head);
  const std::uint16_t compressedSize = LittleU16(head + CompressedSizeAt);
  if (compressedSize > limit) FatalArchiveCorrupted();
  return InflateToMemory(compressedSize, LittleU16(head + UncompressedSizeAt), head + CrcAt);
}

void ReadHeader() {
  SfxHeader& header = *Record;
  ArchiveStart = EndOfImage();
  MemoryOutput = nullptr;
  SeekArchive(SeekFrom::Begin, ArchiveStart);
  ReadArchiveExact(&header, sizeof header);
  if (header.Signature != SfxSignature || header.HeaderSize < sizeof header)
    FatalArchiveCorrupted();

  {
    std::vector<std::uint8_t> bytes = ReadStringBlock(header);
    const CatalogueBlock strings{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    for (const auto& [id, text] : HeaderStrings) *text = LookupString(strings, id);
    if (Caption.empty()) Caption = MessageText(MsgDefaultCaption);
  }

  // Judged before anything below changes them: a destination or start message that only
  // becomes empty through expansion still counts as given.
  const bool noDestination = DestinationSpec.empty();
  const bool noStartMessage = StartMessage.empty();

  ResolveDestination(DestinationStep::Markers, noDestination);
  if ((header.Options & OptionExpandVariables) != 0) {
    for (const auto& [id, text] : std::span(HeaderStrings, ExpandedStrings))
      *text = ExpandVariables(*text);
  }
  // A destination on the command line is taken as it stands, in the place of the header's.
  if (Switches.GivesDestination)
    DestinationFolder = FullPathOf(Switches.Destination);
  else
    ResolveDestination(DestinationStep::Folder, noDestination);

  // The file still stands at the end of the header block: nothing above moves it. The licence
  // comes after the language choice (in RunExtractor) and before everything that is shown next.
  if (header.Options & OptionLicence) AcceptLicence(ReadLicence(header));

  if (!noStartMessage &&
      EndsTheProgram(ShowMessageBox(nullptr, StartMessage, Caption, header.StartMessageStyle)))
    EndProgram(0);

  LaunchChecks();

  // A central file header right behind the block: this file holds only the directory of a set
  // of numbered volumes.
  std::uint8_t next[4];
  ReadArchiveExact(next, sizeof next);
  SpanMode = LittleU32(next) == CentralHeaderSignature ? 2 : 0;
  ArchiveStart = static_cast<std::uint32_t>(SeekArchive(SeekFrom::Current, -4));
}
