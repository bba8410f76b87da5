// The header block reader over crafted combined files: image, header block, zip data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "archive/zip_signatures.h"
#include "host/host_stand_in.h"
#include "startup/file_access.h"
#include "startup/header.h"
#include "startup/path_helpers.h"
#include "startup/command_line.h"
#include "startup/licence.h"
#include "strings/run_log.h"
#include "support/core_test.h"
#include "support/test_files.h"
#include "support/zlib_reference.h"

namespace {
// EndOfImage() reads the headers at ModuleInstance; these describe one section ending here.
constexpr std::uint32_t ImageEnd = 0x400;
// The section table follows the 4-byte signature, the 20-byte file header and a 32-bit optional
// header of 224 bytes: 4 + 20 + 224 = 248, so it starts at 64 + 248 = 312.
constexpr unsigned PeAt = 64, SectionAt = PeAt + 248;

// Loaded as message 9 and compared with the boxes, so both sides change together.
const std::string Corrupted = "Archive corrupted, please try to download this file again.";
const std::string DefaultCaption = "Callo Self-Extractor";
const std::string CentralHeader("PK\1\2", 4);
const std::string LocalHeader("PK\3\4", 4);

// The same values as IDRETRY and IDIGNORE on Windows.
constexpr int AnswerRetry = 4, AnswerIgnore = 5;

// Copies the value as it lies in memory, so the host must be little-endian to match the file
// format.
void PutU16(std::string& out, std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void PutU32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// One combined file: the image (ImageEnd bytes), the 12 header bytes, the string block as
// stored, then whatever follows it.
struct CombinedFile {
  std::string Strings{};  // the string block in its stored form
  std::uint16_t Options = 0;
  std::uint16_t Style = 0;
  std::optional<std::uint16_t> HeaderSize{};  // default: 12 + Strings.size()
  std::uint32_t Signature = SfxSignature;
  std::string After = LocalHeader;  // bytes behind the string block
  // When false, only the image is written and the other fields have no effect.
  bool HeaderPresent = true;        // false: a bare stub
};

// The compressed form of a string block; the head's fields can be falsified.
struct CompressedForm {
  int CompressedDelta = 0;
  int UncompressedDelta = 0;
  // Any value but 0 makes the stored CRC wrong while the stream itself still decodes.
  std::uint32_t CrcXor = 0;
};

// The deflated form of the bytes behind a head of its compressed and uncompressed sizes (each a
// Size, little-endian) and its CRC-32, as the string block and the licence record store it.
template <typename Size>
std::string Deflated(const std::string& block, CompressedForm form) {
  const Bytes plain(block.begin(), block.end());
  const Bytes stream = ZlibRawDeflate(plain, 9, Z_DEFAULT_STRATEGY);
  std::string out;
  for (const int size : {static_cast<int>(stream.size()) + form.CompressedDelta,
                         static_cast<int>(block.size()) + form.UncompressedDelta}) {
    // Narrows to the width of the field. With 16 bits a block above 65535 bytes would store a
    // wrong size, so long texts need the 32-bit form.
    const auto field = static_cast<Size>(size);
    out.append(reinterpret_cast<const char*>(&field), sizeof field);
  }
  // The CRC covers the plain bytes, not the stream. With the sizes the head takes 2 + 2 + 4 = 8
  // bytes for strings and 4 + 4 + 4 = 12 for a licence.
  PutU32(out, ZlibCrc32(plain) ^ form.CrcXor);
  out.append(stream.begin(), stream.end());
  return out;
}

std::string Compress(const std::string& block, CompressedForm form = {}) {
  return Deflated<std::uint16_t>(block, form);
}

// Reads the first field of a form made by Compress. A licence record has 32-bit sizes, so this
// would give only the lower half of one.
std::uint16_t CompressedSizeOf(const std::string& form) {
  std::uint16_t c;
  std::memcpy(&c, form.data(), 2);
  return c;
}

// The licence record of the text; the head's fields can be falsified.
std::string LicenceRecord(const std::string& text, CompressedForm form = {}) {
  return Deflated<std::uint32_t>(text, form);
}

// Lets ReadHeader find the header block through a small image in memory, while the block itself is
// read from a file. Run writes that file and returns how the call ended; the results are then
// checked in globals such as Caption, ArchiveStart and RecordedBoxes.
class ReadHeaderTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    LoadTexts();
    image_.fill(0);
    image_[0] = 'M';
    image_[1] = 'Z';
    // Offset 60 holds the position of the PE signature. It is a 32-bit field, but 64 fits in its
    // lowest byte and the rest is already zero.
    image_[60] = PeAt;
    std::memcpy(&image_[PeAt], "PE\0\0", 4);
    image_[PeAt + 6] = 1;  // one section
    // Start plus size gives the end of the image: 0x200 + 0x200 = 0x400, which is ImageEnd. The
    // header block is expected exactly there.
    const std::uint32_t rawSize = ImageEnd - 0x200, rawPointer = 0x200;
    // Inside a section header the raw size is at offset 16 and the raw pointer at 20.
    std::memcpy(&image_[SectionAt + 16], &rawSize, 4);
    std::memcpy(&image_[SectionAt + 20], &rawPointer, 4);
    savedModule_ = ModuleInstance;
    // Points into this fixture object, so TearDown has to put the old value back before the object
    // is destroyed.
    ModuleInstance = image_.data();
  }

  void TearDown() override {
    ModuleInstance = savedModule_;
    CoreTest::TearDown();
  }

  // The texts ReadHeader shows; loaded again after each run that ended the program.
  static void LoadTexts() {
    LoadCatalogue(DefaultCatalogue, StringBlockBytes({{9, Corrupted},
                                                      {11, "Cannot write to ><"},
                                                      {28, "Error..."},
                                                      {29, DefaultCaption}}));
  }

  // Writes the file, opens it as the archive and runs ReadHeader: the exit code when the program
  // ended, nothing when ReadHeader returned.
  static std::optional<int> Run(const CombinedFile& file) {
    // Filler without any image headers: the end of the image is computed from image_ in memory,
    // and only the length of this part matters.
    std::string bytes(ImageEnd, 'x');
    if (file.HeaderPresent) {
      PutU32(bytes, file.Signature);
      // HeaderSize counts the 12 header bytes as well as the stored strings. A case that sets it
      // makes the declared block longer or shorter than the real one.
      PutU16(bytes, file.HeaderSize.value_or(static_cast<std::uint16_t>(12 + file.Strings.size())));
      PutU16(bytes, file.Options);
      PutU16(bytes, 2);  // OverwriteMode
      PutU16(bytes, file.Style);
      bytes += file.Strings + file.After;
    }
    const std::string path = TempPath("combined.exe");
    WriteWholeFile(path, Bytes(bytes.begin(), bytes.end()));
    // Stays open when ReadHeader returns, so a test that runs several files closes it after each
    // successful round.
    ArchiveHandle = OpenFileForReading(path);
    try {
      ReadHeader();
    } catch (const ProgramEnded& end) {
      return end.ExitCode;
    }
    return std::nullopt;
  }

  // Ends right behind the one section header, which is 40 bytes long.
  std::array<std::uint8_t, SectionAt + 40> image_;
  void* savedModule_ = nullptr;
};

// Entries 1 to 4 arrive in Caption, DestinationSpec, RunCommand and DestinationFallback. Entry 5,
// the start message, is left out so that no box appears.
const std::string Strings = StringBlockBytes({{1, "My caption"},
                                              {2, "C:\\Target"},
                                              {3, "setup.exe /q"},
                                              {4, "C:\\Fallback"},
                                              {7, "ignored"}});

// The zip data must offer four bytes behind the block for its signature: the three of "PK\1" are
// too few. Cases that do not set After get a whole local signature, so their own damage is what
// ends the run.
TEST_F(ReadHeaderTest, DamagedHeaderBlocksEndWithMessageNine) {
  const std::string compressed = Compress(Strings);
  // One less than the stream's length. As HeaderSize this leaves room for one byte too few, which
  // is refused; the exact length is accepted in the next but one test.
  const std::uint16_t limit = CompressedSizeOf(compressed) - 1;
  struct Case {
    const char* What;
    CombinedFile File;
  } cases[] = {
      {"bare stub", {.HeaderPresent = false}},
      {"wrong signature", {.Strings = Strings, .Signature = 0x0C005652}},
      {"HeaderSize below 12", {.HeaderSize = 11}},
      {"block shorter than HeaderSize", {.Strings = Strings, .HeaderSize = 100, .After = ""}},
      {"file ends behind the block", {.Strings = Strings, .After = ""}},
      {"file ends behind an empty block", {.After = "PK\1"}},
      {"compressed head cut short",
       {.Strings = compressed.substr(0, 5), .Options = OptionCompressedStrings, .After = ""}},
      {"compressed size one above the limit",
       {.Strings = compressed, .Options = OptionCompressedStrings,
        .HeaderSize = static_cast<std::uint16_t>(12 + limit)}},
      {"compressed strings with a wrong CRC",
       {.Strings = Compress(Strings, {.CrcXor = 1}), .Options = OptionCompressedStrings}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Drops the boxes of the round before, as exactly one is expected. The texts are loaded again
    // because that round ended the program.
    ResetStandIn();
    LoadTexts();
    EXPECT_EQ(Run(c.File), 1);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, Corrupted);
    EXPECT_EQ(RecordedBoxes[0].Caption, "Error...");
    EXPECT_EQ(ArchiveHandle, InvalidFile) << "the shutdown closed the archive";
  }
}

TEST_F(ReadHeaderTest, CompressedStringsLongerThanDeclaredEndWithMessageEleven) {
  // The stream yields one byte more than the head declares. The surplus shows up as a failed
  // write, hence message 11 and not the damage message.
  EXPECT_EQ(Run({.Strings = Compress(Strings, {.UncompressedDelta = -1}),
                 .Options = OptionCompressedStrings}),
            1);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  // rfind with position 0 tests for a prefix, so whatever replaces the marker is left open.
  EXPECT_EQ(RecordedBoxes[0].Text.rfind("Cannot write to ", 0), 0u) << RecordedBoxes[0].Text;
}

TEST_F(ReadHeaderTest, PlainAndCompressedBlocksGiveTheSameStrings) {
  const std::string compressed = Compress(Strings);
  // A compressed size equal to the limit is accepted: the header block ends inside the stored
  // stream's last bytes, and the zip data is taken to begin there all the same.
  const auto atLimit = static_cast<std::uint16_t>(12 + CompressedSizeOf(compressed));
  struct Case {
    const char* What;
    CombinedFile File;
    // The expected distance from the image's end to the zip data. At the limit it leaves out the
    // 8-byte head, so the zip data is taken to begin 8 bytes before the stored form ends.
    std::uint32_t HeaderSize;
  } cases[] = {
      {"plain", {.Strings = Strings}, static_cast<std::uint32_t>(12 + Strings.size())},
      {"compressed", {.Strings = compressed, .Options = OptionCompressedStrings},
       static_cast<std::uint32_t>(12 + compressed.size())},
      {"compressed size at the limit",
       {.Strings = compressed, .Options = OptionCompressedStrings, .HeaderSize = atLimit},
       atLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Run(c.File), std::nullopt);
    EXPECT_TRUE(RecordedBoxes.empty());
    EXPECT_EQ(Caption, "My caption");
    EXPECT_EQ(DestinationSpec, "C:\\Target");
    EXPECT_EQ(RunCommand, "setup.exe /q");
    EXPECT_EQ(DestinationFallback, "C:\\Fallback");
    // Strings has no entry 5, and a missing entry reads as empty.
    EXPECT_EQ(StartMessage, "");
    EXPECT_EQ(Header.OverwriteMode, 2);
    EXPECT_EQ(ArchiveStart, ImageEnd + c.HeaderSize);
    // The buffer that received the decoded strings must not stay set as an output target for later
    // decoding.
    EXPECT_EQ(MemoryOutput, nullptr);
    CloseHandleChecked(ArchiveHandle);
  }
}

TEST_F(ReadHeaderTest, CentralHeaderBehindTheBlockMeansNumberedVolumes) {
  // Enough data behind the block that the decoder reads well past the header block's end.
  const std::string zipData(70000, 'z');
  const std::string compressed = Compress(Strings);
  struct Case {
    const char* What;
    CombinedFile File;
    std::int32_t SpanMode;
  } cases[] = {
      {"plain, central header", {.Strings = Strings, .After = CentralHeader + zipData}, 2},
      {"plain, local header", {.Strings = Strings, .After = LocalHeader + zipData}, 0},
      {"compressed, central header",
       {.Strings = compressed, .Options = OptionCompressedStrings, .After = CentralHeader + zipData},
       2},
      {"compressed, local header",
       {.Strings = compressed, .Options = OptionCompressedStrings, .After = LocalHeader + zipData},
       0},
      {"empty block, other bytes", {.After = "abcd"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A value that no case expects, so a run that leaves SpanMode untouched fails.
    SpanMode = 7;
    EXPECT_EQ(Run(c.File), std::nullopt);
    EXPECT_EQ(SpanMode, c.SpanMode);
    // With an empty block this is 0x400 + 12 = 1036; otherwise the strings count in their stored
    // length, not their decoded one.
    EXPECT_EQ(ArchiveStart, ImageEnd + 12 + c.File.Strings.size());
    CloseHandleChecked(ArchiveHandle);
  }
}

// Covers the shortest valid header: 12 bytes and no strings. With neither a destination nor a
// fallback, the current folder is used.
TEST_F(ReadHeaderTest, EmptyHeaderBlockGivesDefaultsAndTheCurrentFolder) {
  EXPECT_EQ(Run({}), std::nullopt);
  EXPECT_TRUE(RecordedBoxes.empty());
  EXPECT_EQ(Caption, DefaultCaption);
  EXPECT_EQ(DestinationFolder, CurrentFolder());
  EXPECT_EQ(RunCommand, "");
  EXPECT_EQ(ArchiveStart, ImageEnd + 12);
}

// OK, Yes, Retry and Ignore let the program go on; the other four answers end it with code 0, so
// declining is not treated as an error.
TEST_F(ReadHeaderTest, StartMessageAnswers) {
  const std::string block = StringBlockBytes({{1, ""}, {5, "Install now?"}});
  struct Case {
    const char* What;
    int Answer;
    std::optional<int> ExitCode;
  } cases[] = {
      {"OK", AnswerOk, std::nullopt},         {"Yes", AnswerYes, std::nullopt},
      {"Retry", AnswerRetry, std::nullopt},   {"Ignore", AnswerIgnore, std::nullopt},
      {"Cancel", AnswerCancel, 0},            {"Abort", AnswerAbort, 0},
      {"No", AnswerNo, 0},                    {"Close", AnswerClose, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ResetStandIn();
    LoadTexts();
    BoxAnswers.push_back(c.Answer);
    EXPECT_EQ(Run({.Strings = block, .Style = BoxYesNo | BoxIconExclamation}), c.ExitCode);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "Install now?");
    EXPECT_EQ(RecordedBoxes[0].Caption, DefaultCaption) << "an empty caption entry counts as none";
    // The header supplies the first two flags, and the program adds the task-modal one itself.
    EXPECT_EQ(RecordedBoxes[0].Style, BoxYesNo | BoxIconExclamation | BoxTaskModal);
    CloseHandleChecked(ArchiveHandle);
  }
}

TEST_F(ReadHeaderTest, ExpansionComesAfterTheEmptinessChecks) {
  ::setenv("FWSFX_NOTHING", "", 1);
  ::setenv("FWSFX_WORD", "expanded", 1);
  // Entries 2 and 5 are not empty as stored and become empty only when expanded. Checking before
  // expanding therefore keeps the box and leaves the destination empty; the other order would skip
  // the box and choose the current folder.
  const std::string block = StringBlockBytes({{1, "Caption %FWSFX_WORD%"},
                                              {2, "%FWSFX_NOTHING%"},
                                              {3, "run %FWSFX_WORD%"},
                                              {5, "%FWSFX_NOTHING%"}});

  EXPECT_EQ(Run({.Strings = block, .Options = OptionExpandVariables}), std::nullopt);
  ASSERT_EQ(RecordedBoxes.size(), 1u) << "a start message that expands to nothing is still shown";
  EXPECT_EQ(RecordedBoxes[0].Text, "");
  EXPECT_EQ(RecordedBoxes[0].Caption, "Caption expanded");
  EXPECT_EQ(RunCommand, "run expanded");
  EXPECT_EQ(DestinationFolder, "") << "a destination that expands to nothing is not the current folder";
  CloseHandleChecked(ArchiveHandle);

  // Clears the first run's box. The second run uses the same block without the option, so the
  // percent signs must come through unchanged.
  ResetStandIn();
  EXPECT_EQ(Run({.Strings = block}), std::nullopt);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].Text, "%FWSFX_NOTHING%") << "no expansion without option 0x0020";
  EXPECT_EQ(Caption, "Caption %FWSFX_WORD%");
}
}  // namespace

namespace {
// A repeated line is 28 bytes of mostly two- and three-byte UTF-8 characters, so a text handled in
// pieces can be split inside a character. The different first and last words make a lost beginning
// or end show up.
const std::string Licence = "Terms\r\n" + Repeated("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
                                                    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n", 5000) + "The end.";

// The licence comes before the start message, with the text whole; the zip data begins behind
// its record, plain or compressed strings, also where the decoder could read on.
TEST_F(ReadHeaderTest, LicenceIsShownBeforeTheStartMessageAndTheArchiveFollowsIt) {
  const std::string block = StringBlockBytes({{5, "Install now?"}});
  // The record is stored between the string block and the zip data and is not counted in
  // HeaderSize, as Run adds only the strings there.
  const std::string record = LicenceRecord(Licence);
  const std::string zipData(70000, 'z');
  struct Case {
    const char* What;
    CombinedFile File;
    std::int32_t SpanMode;
  } cases[] = {
      {"plain strings", {.Strings = block, .Options = OptionLicence, .After = record + LocalHeader + zipData}, 0},
      {"compressed strings, central header",
       {.Strings = Compress(block), .Options = OptionLicence | OptionCompressedStrings,
        .After = record + CentralHeader + zipData},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ResetStandIn();
    LoadTexts();
    BoxAnswers.push_back(AnswerOk);
    EXPECT_EQ(Run(c.File), std::nullopt);
    ASSERT_EQ(ShownLicences.size(), 1u);
    EXPECT_EQ(ShownLicences[0], Licence);
    ASSERT_EQ(RecordedBoxes.size(), 1u) << "the start message, after the licence";
    // Four parts add up: the image, the 12 header bytes, the strings as stored and the whole
    // record with its 12-byte head.
    EXPECT_EQ(ArchiveStart, ImageEnd + 12 + c.File.Strings.size() + record.size());
    EXPECT_EQ(SpanMode, c.SpanMode);
    CloseHandleChecked(ArchiveHandle);
  }
}

TEST_F(ReadHeaderTest, DeclinedLicenceEndsBeforeTheStartMessageAndSilentRunsAcceptIt) {
  const CombinedFile file{.Strings = StringBlockBytes({{5, "Install now?"}}), .Options = OptionLicence,
                          .After = LicenceRecord("Terms") + LocalHeader};
  LicenceAnswers.push_back(false);
  EXPECT_EQ(Run(file), 0) << "as Close in the main dialog";
  EXPECT_EQ(ShownLicences.size(), 1u);
  // This also fixes the order: a start message shown ahead of the licence would have been recorded
  // by now.
  EXPECT_TRUE(RecordedBoxes.empty()) << "no start message after a declined licence";

  // The declined run ended the program, so both the records and the texts have to be set up again.
  ResetStandIn();
  LoadTexts();
  const std::string log = TempPath("licence.log");
  OpenRunLog(log);
  // Set after the reset and before Run, as ReadHeader looks at it when it reaches the licence.
  Switches.Silent = SilentMode::ShowProgress;
  EXPECT_EQ(Run(file), std::nullopt);
  EXPECT_TRUE(ShownLicences.empty());
  CloseHandleChecked(ArchiveHandle);
  // Ends the program so that the log can be read as a finished file. On the host this throws,
  // which is why the exception is expected here.
  EXPECT_THROW(EndProgram(0), ProgramEnded);
  const Bytes written = ReadWholeFile(log);
  // Searches for the one line, so other entries in the log do not matter.
  EXPECT_NE(std::string(written.begin(), written.end()).find("licence: accepted silently\r\n"),
            std::string::npos);
}

// The cuts fall in different places: 7 bytes end inside the 12-byte head, while 200 leave a whole
// head and 188 bytes of stream. The long text has 1048577 bytes, one above the limit, and its
// record is otherwise correct.
TEST_F(ReadHeaderTest, DamagedLicenceRecordsEndWithMessageNine) {
  const struct {
    const char* What;
    std::string Record;
    const std::string& Message;
  } cases[] = {
      {"head cut short", LicenceRecord("Terms").substr(0, 7), Corrupted},
      {"wrong CRC", LicenceRecord("Terms", {.CrcXor = 1}) + LocalHeader, Corrupted},
      {"text above 1 MiB", LicenceRecord(std::string((1 << 20) + 1, 'x')) + LocalHeader, Corrupted},
      // The decoder finds its input ended before the stream did.
      {"stream cut short", LicenceRecord(Licence).substr(0, 200), Corrupted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ResetStandIn();
    LoadTexts();
    EXPECT_EQ(Run({.Options = OptionLicence, .After = c.Record}), 1);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, c.Message);
    // Damage is found before anything is displayed, so the user never sees part of a licence.
    EXPECT_TRUE(ShownLicences.empty());
  }
}
}  // namespace
