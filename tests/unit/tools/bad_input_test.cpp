// Bad command lines and bad files end with one "sfxpack: " line and exit code 2 or 1, and no
// damaged file makes sfxpack crash.
#include <filesystem>

#include "sfxpack_fixture.h"

namespace {
// Gives each test a fresh stub and zip and a create command that would succeed with them. A test
// then spoils one argument or one file, so the failure it sees comes from that change alone.
class BadInput : public SfxpackTest {
 protected:
  // The arguments of a good create run, with the flag's value replaced (or added).
  std::vector<std::string> CreateWith(const std::string& flag, const std::string& value) {
    std::vector<std::string> args = {"create", "--stub", Stub, "--zip", Zip, "-o", PathOf("out.exe")};
    for (std::size_t i = 0; i < args.size(); ++i) {
      // Flags already in the list, such as --stub, --zip and -o, get the new value in place, so
      // they are not given twice. Others, such as --caption, are appended with their value.
      if (args[i] == flag) {
        args[i + 1] = value;
        return args;
      }
    }
    args.push_back(flag);
    args.push_back(value);
    return args;
  }

  void SetUp() override {
    SfxpackTest::SetUp();
    Stub = MakeStub();
    Zip = MakeZip();
  }

  std::string Stub, Zip;
};

TEST_F(BadInput, EachEndsWithItsMessageAndExitCode) {
  Bytes stubWithData = ReadFileBytes(Stub);
  stubWithData.push_back(0);
  Bytes zip = ReadFileBytes(Zip);
  const Bytes truncatedZip(zip.begin(), zip.end() - 10);
  Bytes notPe = ReadFileBytes(Stub);
  notPe[0x40] = 'X';
  const std::string longest(518, 'x');
  // .ico files: a header for two images with one listed, one image behind the end, none at all,
  // one that is neither PNG nor bitmap, and one too large.
  const Bytes twoListedOne = {0, 0, 1, 0, 2, 0, 16, 16, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 22, 0, 0, 0};
  Bytes beyondEnd = twoListedOne;
  beyondEnd[4] = 1;
  const Bytes noImages = {0, 0, 1, 0, 0, 0};
  Bytes notAnImage = beyondEnd;
  notAnImage[14] = 4;
  notAnImage.insert(notAnImage.end(), {'G', 'I', 'F', '8'});
  Bytes tooLarge(16 * 1024 * 1024 + 1);
  std::copy(noImages.begin(), noImages.end(), tooLarge.begin());
  const struct {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Message;  // a part of the error line
  } rows[] = {
      {{}, 2, "no command"},
      {{"pack"}, 2, "unknown command 'pack'"},
      {{"create", "--stub", Stub}, 2, "create needs a SOURCE (a folder, a file or a zip) and -o OUT.exe"},
      {{"create", "--caption"}, 2, "--caption needs a value"},
      {CreateWith("--frobnicate", "1"), 2, "unknown argument '--frobnicate'"},
      {CreateWith("--option", "fast"), 2, "unknown option name 'fast'"},
      {CreateWith("--options", "0x10000"), 2, "--options: 0x10000 is above 65535"},
      {CreateWith("--options", "12z"), 2, "is not a number"},
      {CreateWith("--overwrite", "sometimes"), 2, "unknown mode 'sometimes'"},
      {CreateWith("--start-style", "yesno+blue"), 2, "'blue' is not a icon or default-button name"},
      {CreateWith("--start-style", "yesno+error+question"), 2, "two names for one part"},
      {CreateWith("--offsets", "move"), 2, "--offsets takes keep or adjust"},
      {{"info"}, 2, "info takes one FILE"},
      {CreateWith("--file-version", "1.2.3.4.5"), 2, "--file-version 1.2.3.4.5 is not a version"},
      {CreateWith("--product-version", "2.70000"), 2, "--product-version 2.70000 is not a version"},
      {CreateWith("--product-version", "2..1"), 2, "--product-version 2..1 is not a version"},
      {CreateWith("--file-version", "v2"), 2, "--file-version v2 is not a version"},
      {CreateWith("--file-version", ""), 2, "--file-version  is not a version"},
      {CreateWith("--company", "\xFF"), 1, "--company is not valid UTF-8"},
      {CreateWith("--icon", PathOf("missing.ico")), 1, "cannot open " + PathOf("missing.ico")},
      {CreateWith("--icon", Zip), 1, Zip + ": not an icon file (no .ico header)"},
      {CreateWith("--icon", WriteFile("cut.ico", twoListedOne)), 1, "cut.ico: icon file is truncated"},
      {CreateWith("--icon", WriteFile("beyond.ico", beyondEnd)), 1, "beyond.ico: icon image 1 lies beyond the end"},
      {CreateWith("--icon", WriteFile("none.ico", noImages)), 1, "none.ico: icon file holds no images"},
      {CreateWith("--icon", WriteFile("gif.ico", notAnImage)), 1, "gif.ico: image 1 is neither a PNG file nor a bitmap"},
      {CreateWith("--icon", WriteFile("large.ico", tooLarge)), 1, "large.ico: icon file is larger than 16 MB"},
      {CreateWith("--company", "Example"), 1, "stub has no resource directory to edit"},
      {CreateWith("--stub", PathOf("missing.exe")), 1, "cannot open " + PathOf("missing.exe")},
      {CreateWith("--stub", WriteFile("notpe.exe", notPe)), 1, "not a PE file (no PE signature)"},
      {CreateWith("--stub", Zip), 1, "not a PE file (no MZ header)"},
      {CreateWith("--stub", WriteFile("fat.exe", stubWithData)), 1, "1 bytes behind its last section"},
      {CreateWith("--zip", WriteFile("cut.zip", truncatedZip)), 1, "cut.zip: no zip end record"},
      {CreateWith("--zip", Stub), 1, "no zip end record"},
      {CreateWith("--caption", longest + "x"), 1, "--caption is too long: 519 UTF-16 units"},
      {CreateWith("--run", "\xFF"), 1, "--run is not valid UTF-8"},
      {CreateWith("--licence", PathOf("missing.txt")), 1, "cannot open " + PathOf("missing.txt")},
      {CreateWith("--licence", WriteText("latin1.txt", "Lizenz f\xFCr alle")), 1,
       "latin1.txt: the licence is not UTF-8 text"},
      {CreateWith("--licence", WriteText("large.txt", std::string(2 << 20, 'x'))), 1,
       "large.txt: the licence comes to more than 1 MiB"},
      // Each line end becomes CR LF: a file of 1 MiB with LF ends comes to more.
      {CreateWith("--licence", WriteText("lines.txt", Repeated(std::string(1023, 'x') + "\n", 1024))), 1,
       "lines.txt: the licence comes to more than 1 MiB"},
      // 1 MiB behind a byte-order mark is accepted, and refused only for the stub.
      {CreateWith("--licence", WriteText("edge.txt", "\xEF\xBB\xBF" + std::string(1 << 20, 'x'))), 1,
       "stub has no LICENCE dialog: it cannot show a licence"},
      {CreateWith("--option", "licence"), 2, "option licence (0x0400) marks the record of --licence FILE"},
      {{"info", Stub}, 1, "file ends before the 12 header bytes"},
      {{"info", Zip}, 1, "not a PE file"},
      {{"textblock", PathOf("none.txt"), "-o", PathOf("b.bin")}, 1, "cannot open"},
      // Folders where files belong: as any file given, and as one a settings file names.
      {CreateWith("--stub", Folder.string()), 1, "cannot read " + Folder.string() + ": Is a directory"},
      {CreateWith("--password-file", "/"), 1, "cannot read /: Is a directory"},
      {CreateWith("--settings", WriteText("folder.cfg", "password-file=/")), 1,
       "folder.cfg:1: cannot read /: Is a directory"},
      {{"info", Folder.string()}, 1, "cannot read " + Folder.string() + ": Is a directory"},
  };
  for (const auto& row : rows) {
    const ToolRun run = RunTool(row.Args);
    EXPECT_EQ(run.ExitCode, row.ExitCode) << run.Err;
    EXPECT_TRUE(run.Err.starts_with("sfxpack: ")) << run.Err;
    EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.exe"))) << run.Err;
  }
  // The longest text the extractor reads whole is accepted.
  EXPECT_EQ(RunTool(CreateWith("--caption", longest)).ExitCode, 0);
}

// info over every shortened copy of a combined file and over every single damaged header byte
// reports or refuses, and never reads outside the file (the sanitizer build checks that).
TEST_F(BadInput, InfoSurvivesShortenedAndDamagedFiles) {
  // Both forms of the string block are tried, plain and compressed, since the damage reaches
  // different bytes in each.
  for (const bool compressed : {false, true}) {
    std::vector<std::string> args = CreateWith("--start-message", "Start?");
    if (compressed) args.push_back("--compress-strings");
    // An ASSERT is used because everything below needs the file this run writes.
    ASSERT_EQ(RunTool(args).ExitCode, 0);
    const Bytes file = ReadFileBytes(PathOf("out.exe"));
    const std::size_t archiveStart =
        std::stoul(InfoFields(RunTool({"info", PathOf("out.exe")}).Out)["archive-start"]);
    // The longest copy ends one byte before the archive, so no copy holds any of the zip and each
    // must be refused with exit code 1.
    for (std::size_t size = 0; size < archiveStart; ++size) {
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      const ToolRun run = RunTool({"info", WriteFile("cut.exe", cut)});
      EXPECT_EQ(run.ExitCode, 1) << size;
    }
    for (std::size_t at = 1024; at < archiveStart; ++at) {
      // Each round starts from the intact file, so exactly one byte is wrong at a time.
      Bytes damaged = file;
      // XOR with a value other than 0 changes any byte: 0x00 becomes 0xA5 and 0xA5 becomes 0x00.
      damaged[at] ^= 0xA5;
      const ToolRun run = RunTool({"info", WriteFile("bad.exe", damaged)});
      // Some damage, such as a changed letter in a text, can still leave a readable file, so
      // success is allowed too. Any other exit code, as after a crash, fails.
      EXPECT_TRUE(run.ExitCode == 0 || (run.ExitCode == 1 && run.Err.starts_with("sfxpack: ")))
          << at << run.Err;
    }
    // The compressed round must not find the plain round's file in its place.
    std::filesystem::remove(PathOf("out.exe"));
  }
}
}  // namespace
