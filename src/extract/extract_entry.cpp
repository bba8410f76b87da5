#include "extract/extract_entry.h"

#include "archive/archive_location.h"
#include "archive/zip_records.h"
#include "archive/zip_signatures.h"
#include "extract/aes_entry.h"
#include "extract/aes_seam.h"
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
constexpr int PasswordTries = 3;
constexpr std::uint32_t StoredChunk = OutputPieceSize;
constexpr std::uint32_t AttributeBits = 0x7F;  // read-only ... archive: what the file takes

// CurrentEntry as the routines below read it: through Current, read once per routine into a
// register, its fields are addressed relative to it, without an absolute address (and its base
// relocation) for each use. Current is volatile so that the compiler reads it instead of putting
// the constant address back in each use.
ArchiveEntry* volatile Current = &CurrentEntry;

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

// Tests one form of the password on the entry's header, which starts at the archive position
// start (size bytes): an AES entry's salt and verifier, read into the buffer once; or the
// traditional encryption header, read again for each form through the entry's input, which
// decrypts it with that form's keys. After a fit the traditional keys and the archive position
// stand at the first data byte.
bool FormFits(std::int64_t start, std::uint8_t* buffer, std::int32_t size, const std::string& text) {
  const ArchiveEntry& entry = *Current;
  if (entry.Method == MethodAes) return AesPasswordFits(buffer, size - AesVerifierSize, text);
  if (text.empty()) return false;
  InitKeys(text);
  SeekArchive(SeekFrom::Begin, start);
  return ReadEntryInput(buffer, size) == size &&
         EncryptionHeaderFits(buffer, entry.Flags, entry.Crc32, entry.DosTime);
}

// Tests Password on the entry's header: as it was typed (UTF-8 where that code page is in
// force), then in the legacy ANSI and OEM code pages, in which Windows gave it to the programs
// that encrypted archives before. True when one fits.
bool PasswordFits(std::int64_t start, std::uint8_t* buffer, std::int32_t size) {
  for (int form = 0; form < 3; ++form) {
    const std::string text =
        form == 0 ? Password
                  : LegacyText(form == 1 ? LegacyAnsiCodePage() : LegacyOemCodePage(), Password);
    if (FormFits(start, buffer, size, text)) return true;
  }
  return false;
}

// Tests the known password and then at most three typed ones on the entry's header at the
// archive's position (size bytes). True when one fits; the traditional keys then stand at the
// first data byte, or the AES entry's keys are set.
bool AcceptPassword(WindowHandle owner, std::int32_t size) {
  std::uint8_t buffer[16 + AesVerifierSize];
  static_assert(sizeof buffer >= EncryptionHeaderSize, "room for the traditional header");
  const std::int64_t start = SeekArchive(SeekFrom::Current, 0);
  if (CurrentEntry.Method == MethodAes) ReadArchiveExact(buffer, size);
  // The known password first, then each typed one; every wrong typed one beeps.
  for (int prompt = 0;; ++prompt) {
    if (PasswordFits(start, buffer, size)) return true;
    if (prompt > 0) SignalWrongPassword();
    if (prompt == PasswordTries || !AskPassword(owner)) return false;
  }
}

DecodeOutcome InflateEntry() { return Inflate(nullptr, 0); }

// What produces the current entry's data: from the archive's position (the first data byte,
// CompressedLeft and UncompressedLeft set, CryptKeys ready for an encrypted entry, an AES
// entry's keys set) through ReadEntryInput, to OutputHandle through WriteOutput in pieces of at
// most OutputPieceSize, each fed to UpdateCrc.
using EntryDecoder = DecodeOutcome (*)();

// The decoder of each compression method the extractor reads; null for any other method.
EntryDecoder DecoderFor(std::uint16_t method) {
  // Tests rather than a switch, which the compiler would make a table of 15 entries (60 bytes,
  // most of them null).
  if (method == MethodStored) return CopyStored;
  if (method == MethodDeflated) return InflateEntry;
  if (method == MethodLzma) return DecodeLzmaEntry;
  return nullptr;
}

// The decoder of the entry's data (an AES entry's actual method), or null when the entry cannot
// be extracted: an unknown method, an AES field this program does not read, or no AES on this
// system.
EntryDecoder EntryDecoderOf(const ArchiveEntry& entry) {
  std::uint16_t method = entry.Method;
  if (method == MethodAes) {
    if (!IsKnownAesField(entry) || !AesAvailable()) return nullptr;
    method = entry.ActualMethod;
  }
  return DecoderFor(method);
}

// Steps from the local header on: the archive position is the entry's local header.
bool WriteEntry(WindowHandle owner, const std::string& outputPath, std::int64_t position,
                EntryDecoder decode, bool& passwordRefused) {
  const ArchiveEntry& entry = *Current;
  SkipLocalHeader(position);
  CompressedLeft = static_cast<std::int64_t>(entry.CompressedSize);
  UncompressedLeft = entry.UncompressedSize;
  // The cipher's header in front of the data (an AES entry's salt and verifier), and what the
  // cipher adds to them all (an AES entry's authentication code behind them).
  const bool aes = entry.Method == MethodAes;
  const std::int32_t header = aes ? static_cast<std::int32_t>(AesSaltSize(entry.AesStrength) +
                                                              AesVerifierSize)
                                  : EncryptionHeaderSize;
  const std::int32_t overhead = aes ? header + static_cast<std::int32_t>(AesCodeSize) : header;
  // An AES entry too short for them is damaged before a password is asked.
  const bool tooShort = aes && CompressedLeft < overhead;
  if (IsEncryptedEntry(entry) && !tooShort) {
    // The password is tried while CompressedLeft still holds the header, which the entry's
    // input reads.
    if (!AcceptPassword(owner, header)) {
      passwordRefused = true;
      return false;
    }
    CompressedLeft -= overhead;
  }
  // Nothing of an AES entry reaches the disk before its authentication code is found right: a
  // changed byte, or a wrong password whose verifier matched by chance, leaves no file, and an
  // existing file at the path as it was.
  if (aes && (tooShort || !AuthenticateAesData())) {
    ReportError(owner, MsgDataDamaged, outputPath);
    return false;
  }
  RunningCrc = 0xFFFFFFFF;
  ProcessPendingMessages();
  if (CancelRequested) return false;

  OutputName = outputPath;
  OutputHandle = CreateOutputFile(outputPath, entry.ExternalAttributes & AttributeBits);
  if (OutputHandle == InvalidFile) {
    ReportError(owner, MsgCannotWrite, outputPath);
    return false;
  }
  const DecodeOutcome outcome = decode();
  // Only NtfsCreated decides: NTFS times with a creation time of 0 are not taken.
  if (entry.NtfsCreated != 0)
    SetFileTimes(OutputHandle, entry.NtfsCreated, entry.NtfsAccessed,
                 entry.NtfsModified);
  else
    SetDosFileTime(OutputHandle, entry.DosTime + entry.DosDate * 65536u);
  // Written only when the stream ended as its format says, with the recorded size and CRC (AE-2
  // records none: its authentication code carries the check). Damage is reported as a CRC error;
  // the file stays as written either way.
  bool written = outcome == DecodeOutcome::Done && UncompressedLeft == 0 &&
                 ((aes && entry.AesVersion == 2) || entry.Crc32 == (RunningCrc ^ 0xFFFFFFFF));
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
  if (entry.Signature != CentralHeaderSignature)
    FatalReadingArchive();
  const EntryDecoder decode = EntryDecoderOf(entry);
  if (decode == nullptr) {
    ReportError(owner, MsgUnknownMethod, std::string());
    return false;
  }
  // The entry's volume is opened before its local header position is taken: opening a volume
  // sets ArchiveBase to 0, and the directory's base in the stub can differ from that.
  if (SpanMode != 0) EnsureVolume(owner, entry.DiskNumberStart);
  std::int64_t position = static_cast<std::int64_t>(entry.LocalHeaderOffset) + ArchiveBase;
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
