// A combined file made by sfxpack, read by the extractor's own ReadHeader.
#include "host/host_stand_in.h"
#include "tools/sfxpack_fixture.h"
#include "startup/header.h"

namespace {
// The parameter tells whether the strings are stored compressed; what the extractor ends up with
// must be the same but for that option bit.
class ExtractorReadsHeader : public SfxpackTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ExtractorReadsHeader, TakesTheHeaderAndStringsSfxpackWrote) {
  std::vector<std::string> args = {
      "create", "--stub", MakeStub(), "--zip", MakeZip(), "-o", PathOf("out.exe"),
      "--caption", "Überschrift ><", "--destination", "ziel", "--run", "setup.exe /q",
      "--fallback", "anderswo", "--start-message", "Weiter?\r\nJa.", "--option", "choose-files",
      "--option", "folders", "--overwrite", "ask", "--start-style", "okcancel+question"};
  if (GetParam()) args.push_back("--compress-strings");
  const ToolRun run = RunTool(args);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::size_t headerSize =
      std::stoul(InfoFields(RunTool({"info", PathOf("out.exe")}).Out)["header-size"]);

  // The running image is the stub part of the file, as Windows maps it.
  Bytes image = ReadFileBytes(PathOf("out.exe"));
  // Cut to the stub, the image holds neither header nor strings, so what is checked below can only
  // have come from the file.
  image.resize(1024);
  ModuleInstance = image.data();
  ExePath = PathOf("out.exe");
  ArchiveHandle = OpenHostFile(ExePath);
  ASSERT_NE(ArchiveHandle, InvalidFile);
  LoadErrorTexts();
  ReadHeader();
  // ModuleInstance points into the local image, so it is cleared before that buffer goes away.
  ModuleInstance = nullptr;

  const std::uint16_t options = OptionChooseFiles | OptionFolders |
                                (GetParam() ? OptionCompressedStrings : 0);
  EXPECT_EQ(Header.Options, options);
  EXPECT_EQ(Header.OverwriteMode, 2);
  // okcancel is 1 and question 0x20, together 0x21.
  EXPECT_EQ(Header.StartMessageStyle, 0x21);
  EXPECT_EQ(Caption, "Überschrift ><");
  EXPECT_EQ(DestinationSpec, "ziel");
  EXPECT_EQ(RunCommand, "setup.exe /q");
  EXPECT_EQ(DestinationFallback, "anderswo");
  EXPECT_EQ(StartMessage, "Weiter?\r\nJa.");
  // Exactly one box also means that ReadHeader reported no error on the way.
  ASSERT_EQ(RecordedBoxes.size(), 1u);  // the start message
  EXPECT_EQ(RecordedBoxes[0].Text, "Weiter?\r\nJa.");
  // The low byte holds the buttons and the icon; higher style bits are left out of the comparison.
  EXPECT_EQ(RecordedBoxes[0].Style & 0xFF, 0x21u);
  EXPECT_EQ(ArchiveStart, 1024 + headerSize);
  EXPECT_EQ(SpanMode, 0);
}

INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, ExtractorReadsHeader, ::testing::Bool());
}  // namespace
