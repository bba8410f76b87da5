// Fuzzes ReadHeader with arbitrary bytes behind a stub image. Input: one byte choosing the
// answer to the start message, then the bytes that follow the image in the combined file (the
// header block and whatever lies behind it). Returning and ending the program (ProgramEnded with
// exit code 0, 1 or 2) are the expected outcomes. Besides the sanitizers' and the leak checks it
// asserts that a run that returns leaves ArchiveStart at the end of the header block, SpanMode
// at 0 or 2 and no memory output behind.

#include <array>
#include <cstring>

#include "archive/zip_signatures.h"
#include "extract/crc32.h"
#include "fuzz_support.h"
#include "host/host_stand_in.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/FWSFXVars19.h"
#include "startup/end_of_image.h"
#include "startup/header.h"
#include "startup/shutdown.h"
#include "strings/FWSFXStrings19.h"

namespace {

// The image headers EndOfImage reads: one section whose raw data ends at ImageEnd.
constexpr std::uint32_t ImageEnd = 0x200;
constexpr unsigned PeAt = 64, SectionAt = PeAt + 248;

std::array<std::uint8_t, SectionAt + 40> MakeImage() {
  std::array<std::uint8_t, SectionAt + 40> image{};
  image[0] = 'M';
  image[1] = 'Z';
  image[60] = PeAt;
  std::memcpy(&image[PeAt], "PE\0\0", 4);
  image[PeAt + 6] = 1;  // one section
  const std::uint32_t rawPointer = 0x100, rawSize = ImageEnd - rawPointer;
  std::memcpy(&image[SectionAt + 16], &rawSize, 4);
  std::memcpy(&image[SectionAt + 20], &rawPointer, 4);
  return image;
}

std::array<std::uint8_t, SectionAt + 40> Image = MakeImage();

constexpr int Answers[8] = {AnswerOk, AnswerCancel, AnswerAbort, 4 /* Retry */, 5 /* Ignore */,
                            AnswerYes, AnswerNo, AnswerClose};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BuildCrcTable();
  BuildFixedTables();
  RaiseZipSignatures();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  ResetSharedState();
  ResetStandIn();
  ModuleInstance = Image.data();
  ExePath = "combined.exe";
  LoadFuzzTexts();
  BoxAnswers.push_back(Answers[data[0] & 7]);

  std::vector<std::uint8_t> file(ImageEnd, 0xCC);
  file.insert(file.end(), data + 1, data + size);
  OpenArchiveFile(file);

  try {
    ReadHeader();
  } catch (const ProgramEnded& end) {
    Check(end.ExitCode >= 0 && end.ExitCode <= 2, "the program ends with exit code 0, 1 or 2");
    Check(ArchiveHandle == InvalidFile, "ending the program closed the archive");
    return 0;
  }
  Check(ArchiveStart == EndOfImage() + Header.HeaderSize, "ArchiveStart is the end of the header block");
  Check(SpanMode == 0 || SpanMode == 2, "SpanMode is 0 or 2");
  Check(MemoryOutput == nullptr, "no memory output is left behind");
  ReleaseAll();
  return 0;
}
