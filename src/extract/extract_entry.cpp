#include "extract/extract_entry.h"

#include "archive/archive_location.h"
#include "archive/zip_records.h"
#include "archive/zip_signatures.h"
#include "extract/crc32.h"
#include "extract/crypt.h"
#include "extract/entry_input.h"
#include "extract/spanned_volumes.h"
#include "inflate/FWSFXInflate19.h"
#include "lzma/FWSFXLzma19.h"
#include "startup/file_access.h"
#include "strings/FWSFXStrings19.h"
#include "strings/code_pages.h"
#include "strings/message_ids.h"

std::string TargetPath;
bool CancelRequested = false;

namespace {
constexpr std::uint16_t MethodStored = 0;
constexpr std::uint16_t MethodDeflated = 8;
constexpr std::uint16_t MethodLzma = 14;
constexpr std::uint8_t EncryptionHeaderSize = 12;
constexpr int PasswordTries = 3;
constexpr std::uint32_t StoredChunk = OutputPieceSize;
constexpr std::uint32_t AttributeBits = 0x7F;  // read-only ... archive: what the file takes

// The copy buffer, released however the copy ends.
struct CopyBuffer {
  explicit CopyBuffer(std::uint32_t size)
      : Bytes(static_cast<std::uint8_t*>(AllocateBlock(size))) {}
  CopyBuffer(const CopyBuffer&) = delete;
  CopyBuffer& operator=(const CopyBuffer&) = delete;
  ~CopyBuffer() { FreeBlock(Bytes); }
  std::uint8_t* const Bytes;
};

// Leaves ArchiveHandle on the first byte behind the local header at position (the data, or the
// encryption header). A wrong signature is fatal.
void SkipLocalHeader(std::int64_t position) {
  LocalFileHeader local;
  SeekArchive(SeekFrom::Begin, position);
  ReadArchiveExact(&local, sizeof local);
  if (local.Signature != LocalHeaderSignature) FatalReadingArchive();
  SeekArchive(SeekFrom::Current, local.NameLength + local.ExtraLength);
}

// Tests Password on the encryption header in the buffer's second half: as it was typed (UTF-8
// where that code page is in force), then in the legacy ANSI and OEM code pages, in which
// Windows gave it to the programs that encrypted archives before. True when one fits.
bool PasswordFits(std::uint8_t* buffer) {
  for (int form = 0; form < 3; ++form) {
    const std::string text =
        form == 0 ? Password
                  : LegacyText(form == 1 ? LegacyAnsiCodePage() : LegacyOemCodePage(), Password);
    if (CheckEncryptionHeader(buffer, EncryptionHeaderSize, CurrentEntry.Flags, CurrentEntry.Crc32,
                              CurrentEntry.DosTime, text))
      return true;
  }
  return false;
}

// Tests the known password and then at most three typed ones on the encryption header at the
// archive's position. True when one fits; the keys then stand at the first data byte.
bool AcceptPassword(WindowHandle owner) {
  CompressedLeft -= EncryptionHeaderSize;
  std::uint8_t buffer[2 * EncryptionHeaderSize];
  ReadArchiveExact(buffer + EncryptionHeaderSize, EncryptionHeaderSize);
  // The known password first, then each typed one; every wrong typed one beeps.
  for (int prompt = 0;; ++prompt) {
    if (PasswordFits(buffer)) return true;
    if (prompt > 0) SignalWrongPassword();
    if (prompt == PasswordTries || !AskPassword(owner)) return false;
  }
}

DecodeOutcome InflateEntry() { return Inflate(nullptr, 0); }

// What produces the current entry's data: from the archive's position (the first data byte,
// CompressedLeft and UncompressedLeft set, CryptKeys ready for an encrypted entry) through
// ReadEntryInput, to OutputHandle through WriteOutput in pieces of at most OutputPieceSize, each
// fed to UpdateCrc.
using EntryDecoder = DecodeOutcome (*)();

// The decoder of each compression method the extractor reads; null for any other method.
EntryDecoder DecoderFor(std::uint16_t method) {
  switch (method) {
    case MethodStored: return CopyStored;
    case MethodDeflated: return InflateEntry;
    case MethodLzma: return DecodeLzmaEntry;
    default: return nullptr;
  }
}

// Steps from the local header on: the archive position is the entry's local header.
bool WriteEntry(WindowHandle owner, const std::string& outputPath, std::int64_t position,
                EntryDecoder decode, bool& passwordRefused) {
  SkipLocalHeader(position);
  CompressedLeft = static_cast<std::int64_t>(CurrentEntry.CompressedSize);
  UncompressedLeft = CurrentEntry.UncompressedSize;
  if ((CurrentEntry.Flags & EntryEncrypted) && !AcceptPassword(owner)) {
    passwordRefused = true;
    return false;
  }
  RunningCrc = 0xFFFFFFFF;
  ProcessPendingMessages();
  if (CancelRequested) return false;

  OutputName = outputPath;
  OutputHandle = CreateOutputFile(outputPath, CurrentEntry.ExternalAttributes & AttributeBits);
  if (OutputHandle == InvalidFile) {
    ReportError(owner, MsgCannotWrite, outputPath);
    return false;
  }
  const DecodeOutcome outcome = decode();
  // Only NtfsCreated decides: NTFS times with a creation time of 0 are not taken.
  if (CurrentEntry.NtfsCreated != 0)
    SetFileTimes(OutputHandle, CurrentEntry.NtfsCreated, CurrentEntry.NtfsAccessed,
                 CurrentEntry.NtfsModified);
  else
    SetDosFileTime(OutputHandle, CurrentEntry.DosTime + CurrentEntry.DosDate * 65536u);
  // Written only when the stream ended as its format says, with the recorded size and CRC. Damage
  // is reported as a CRC error; the file stays as written either way.
  bool written = outcome == DecodeOutcome::Done && UncompressedLeft == 0 &&
                 CurrentEntry.Crc32 == (RunningCrc ^ 0xFFFFFFFF);
  // Reported before the file is handed over: the box first applies what earlier entries left,
  // and this entry's own outcome comes after it.
  if (!written)
    ReportError(owner, outcome == DecodeOutcome::OutOfMemory ? MsgNoMemoryToExtract : MsgCrcError, OutputName);
  // The handle stays OutputHandle until it is handed over, so that an end of the program while
  // room is made for it still closes it.
  const bool closed = FinishOutputFile(OutputHandle, OutputName, written);
  OutputHandle = InvalidFile;
  if (!closed) {
    ReportError(owner, MsgCannotClose, OutputName);
    written = false;
  }
  return written;
}
}  // namespace

bool ExtractEntry(WindowHandle owner, const std::string& outputPath, const ArchiveEntry& entry,
                  bool& passwordRefused) {
  passwordRefused = false;
  CurrentEntry = entry;
  if (CurrentEntry.Signature != CentralHeaderSignature)
    FatalReadingArchive();
  const EntryDecoder decode = DecoderFor(CurrentEntry.Method);
  if (decode == nullptr) {
    ReportError(owner, MsgUnknownMethod, std::string());
    return false;
  }
  // The entry's volume is opened before its local header position is taken: opening a volume
  // sets ArchiveBase to 0, and the directory's base in the stub can differ from that.
  if (SpanMode != 0) EnsureVolume(owner, CurrentEntry.DiskNumberStart);
  std::int64_t position = static_cast<std::int64_t>(CurrentEntry.LocalHeaderOffset) + ArchiveBase;
  if (SpanMode == 0) return WriteEntry(owner, outputPath, position, decode, passwordRefused);

  FileHandle volume = InvalidFile;
  CopyEntryToTemp(owner, position, volume);
  const bool written = WriteEntry(owner, outputPath, position, decode, passwordRefused);
  // The output file is closed before its temporary copy goes.
  ApplyFinishedFiles();
  DiscardTemporaryVolume(owner, volume);
  return written;
}

DecodeOutcome CopyStored() {
  if (CompressedLeft <= 0) return DecodeOutcome::Done;
  const std::uint32_t size = CompressedLeft < static_cast<std::int64_t>(StoredChunk)
                                 ? static_cast<std::uint32_t>(CompressedLeft)
                                 : StoredChunk;
  const CopyBuffer copy(size);
  std::uint8_t* const buffer = copy.Bytes;
  if (buffer == nullptr) FatalNoMemory();
  while (CompressedLeft > 0) {
    const std::uint32_t n = CompressedLeft < static_cast<std::int64_t>(size)
                                ? static_cast<std::uint32_t>(CompressedLeft)
                                : size;
    if (ReadEntryInput(buffer, static_cast<std::int32_t>(n)) != static_cast<std::int32_t>(n))
      FatalArchiveCorrupted();
    CompressedLeft -= n;
    WriteOutputPiece(buffer, n);
  }
  return DecodeOutcome::Done;
}
