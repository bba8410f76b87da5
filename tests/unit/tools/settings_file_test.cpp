// The settings file of create: every setting of the table gives the same output through a file as
// on the command line, the command line comes after the file, and each kind of error names the
// file and the line.
#include <filesystem>
#include <fstream>

#include "create_options.h"
#include "sign_options.h"
#include "sfxpack_fixture.h"

namespace {
namespace fs = std::filesystem;

// A value for a setting and the run it belongs to; settings that cannot share one output
// (a volume set, one zip taken as it is) have runs of their own. Run -1: the output is not the
// same bytes twice (the random bytes of encryption), or it needs the installed stubs, a real stub
// (admin, the icon and the version settings edit its resources) or a signer, so the settings made of it are compared instead;
// settings itself is what the whole test reads.
struct Sample {
  // The name as the option table spells it, without dashes: the tests put "--" in front for the
  // command line and use it bare in the file.
  std::string Name;
  // Empty for a switch, but the tests tell switches by the table's null Value, not by this text.
  std::string Value;
  int Run;
};

class SettingsFileTest : public SfxpackTest {
 protected:
  std::vector<Sample> Samples() {
    fs::create_directories(PathOf("tree/docs"));
    WriteText("tree/docs/guide.txt", std::string(3000, 'g'));
    WriteText("tree/build.log", "left out\n");
    WriteText("tree/notes.tmp", "left out too\n");
    fs::create_directories(PathOf("out"));
    fs::create_directories(PathOf("deps"));
    const std::string zip = MakeZip();
    const std::string out = PathOf("out/setup.exe");
    return {
        {"level", "9", 0}, {"jobs", "2", 0}, {"zip", zip, 0}, {"output", out, 0},
        {"quiet", "", 0}, {"stub", MakeStub(), 0}, {"caption", "Größen €", 0},
        {"destination", "%temp%\\x", 0}, {"run", "setup.exe /q", 0}, {"fallback", "notepad", 0},
        {"start-message", "Ready?", 0}, {"option", "automatic", 0}, {"options", "0x0001", 0},
        {"compress-strings", "", 0}, {"overwrite", "skip", 0}, {"start-style", "yesno+question", 0},
        {"source", PathOf("tree"), 0}, {"exclude", "*.log", 0},
        {"exclude-from", WriteText("exclude.txt", "# temporary files\n*.tmp\n"), 0},
        {"depfile", PathOf("deps/setup.d"), 0},
        {"output", out, 1}, {"stub", PathOf("stub.exe"), 1}, {"source", PathOf("tree"), 1},
        {"volume-size", "1k", 1}, {"disks", "", 1}, {"quiet", "", 1}, {"best", "", 1}, {"method", "lzma", 1},
        {"output", out, 2}, {"stub", PathOf("stub.exe"), 2}, {"source", zip, 2},
        {"offsets", "adjust", 2}, {"quiet", "", 2},
        {"password", "Sesam 42", -1}, {"password-file", WriteText("password.txt", "Sesam 42\n"), -1},
        {"encryption", "aes128", -1},
        {"languages", "", -1}, {"admin", "", -1}, {"icon", "product.ico", -1}, {"licence", WriteText("licence.txt", "Terms\nof use"), -1},
        {"company", "Müller GmbH", -1}, {"product-name", "Übersetzer", -1}, {"product-version", "2.5", -1},
        {"file-version", "2.5.1.7", -1}, {"file-description", "Setup", -1}, {"copyright", "© 2027", -1}, {"settings", WriteText("inner.cfg", "caption = inner\n"), -1},
        {"sign-cert", "signer.pem", -1}, {"sign-key", "signer.key", -1},
        {"sign-pkcs12", "signer.p12", -1}, {"sign-key-pass-file", "pass.txt", -1},
        {"signer", "jsign --storetype TOKEN {in}", -1}, {"sign-description", "Größen Setup", -1},
        {"sign-url", "https://example.com/setup", -1},
        {"sign-timestamp", "http://127.0.0.1:8080/tsa", -1},
    };
  }

  // Every file below out/, by its path there.
  std::map<std::string, Bytes> Outputs() {
    // Reads the files and then empties the folder, so each call returns what was written since the
    // call before.
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(PathOf("out"))) {
      if (entry.is_regular_file()) files[fs::relative(entry.path(), PathOf("out"))] = ReadFileBytes(entry.path());
    }
    // Without this a second run that wrote nothing would still be compared with the first run's
    // files, and pass. The folder is made again because the iterator above throws on a missing
    // one.
    fs::remove_all(PathOf("out"));
    fs::create_directories(PathOf("out"));
    return files;
  }
};

TEST_F(SettingsFileTest, EverySettingGivesTheSameOutputAsOnTheCommandLine) {
  const std::vector<Sample> samples = Samples();
  for (const CreateOption& option : CreateOptions()) {
    const bool sampled = std::any_of(samples.begin(), samples.end(),
                                     [&](const Sample& s) { return s.Name == option.Name; });
    EXPECT_TRUE(sampled) << "--" << option.Name << " has no sample here, so the settings file is not checked for it";
  }
  for (int run = 0; run <= 2; ++run) {
    std::vector<std::string> flags{"create"};
    std::string file;
    for (const Sample& sample : samples) {
      if (sample.Run != run) continue;
      flags.push_back("--" + sample.Name);
      if (!FindCreateOption(sample.Name)->Value) {
        file += sample.Name + "\n";
        continue;
      }
      flags.push_back(sample.Value);
      file += sample.Name + " = " + sample.Value + "\n";
    }
    const ToolRun given = RunTool(flags);
    ASSERT_EQ(given.ExitCode, 0) << given.Err;
    const auto expected = Outputs();
    const ToolRun read = RunTool({"create", "--settings", WriteText("run.cfg", file)});
    ASSERT_EQ(read.ExitCode, 0) << read.Err;
    EXPECT_EQ(Outputs(), expected) << file;
    EXPECT_FALSE(expected.empty());
  }
  for (const Sample& sample : samples) {
    if (sample.Run != -1 || sample.Name == "settings") continue;
    const bool hasValue = FindCreateOption(sample.Name)->Value != nullptr;
    CreateSettings given, read;
    ApplyCreateArguments(hasValue ? std::vector<std::string>{"--" + sample.Name, sample.Value}
                                  : std::vector<std::string>{"--" + sample.Name},
                         given);
    ApplyCreateArguments({"--settings", WriteText("one.cfg", sample.Name + (hasValue ? " = " + sample.Value : "") + "\n")}, read);
    EXPECT_EQ(given.Password, read.Password) << sample.Name;
    EXPECT_EQ(given.Encryption, read.Encryption) << sample.Name;
    EXPECT_EQ(given.Languages, read.Languages) << sample.Name;
    EXPECT_EQ(given.Admin, read.Admin) << sample.Name;
    EXPECT_EQ(given.IconPath, read.IconPath) << sample.Name;
    EXPECT_EQ(given.Version, read.Version) << sample.Name;
    EXPECT_EQ(given.Build.Strings, read.Build.Strings) << sample.Name;
    EXPECT_EQ(given.Build.Licence, read.Build.Licence) << sample.Name;
    for (const SignOption& option : SignOptions) {
      EXPECT_EQ(given.Sign.*option.Field, read.Sign.*option.Field) << sample.Name;
    }
  }
}

TEST_F(SettingsFileTest, CommandLineComesAfterTheFile) {
  // The text also tests the reader: a UTF-8 byte order mark in front of a comment, CRLF and LF
  // line ends mixed, and blanks around name and value.
  const std::string file = WriteText("build.cfg",
                                     "\xEF\xBB\xBF# made by the build\r\n"
                                     "  caption =  From the file \r\n"
                                     "option = folders\n"
                                     "source = first\n"
                                     "level = 3\n"
                                     "exclude = *.o\n");
  CreateSettings settings;
  // --caption stands before --settings and still wins, so the file's place among the arguments
  // does not matter.
  ApplyCreateArguments({"second", "--caption", "Given", "--settings", file, "--option", "automatic",
                        "--exclude", "*.tmp"},
                       settings);
  EXPECT_EQ(settings.Build.Strings[1], "Given");
  EXPECT_EQ(settings.Build.Header.Options, 0x0808);
  // Lists gather from both places instead of being replaced, the file's entries first: "first"
  // from the file, then "second".
  EXPECT_EQ(settings.Build.Sources, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(settings.Build.Excludes, (std::vector<std::string>{"*.o", "*.tmp"}));
  // Given in the file alone, so the command line leaves it as it is.
  EXPECT_EQ(settings.Build.Level, 3);
  CreateSettings fileOnly;
  ApplyCreateArguments({"--settings", file}, fileOnly);
  EXPECT_EQ(fileOnly.Build.Strings[1], "From the file");
}

TEST_F(SettingsFileTest, EachErrorNamesTheFileAndLine) {
  struct ErrorCase {
    const char* What;
    std::string Text;
    int ExitCode;
    std::string Message;  // after "sfxpack: FILE:"
  };
  const ErrorCase cases[] = {
      {"unknown name", "# fine\ncolour = red\n", 2, "2: unknown setting 'colour'"},
      {"missing value", "\n\ncaption\n", 2, "3: caption needs a value (caption = T)"},
      {"value for a switch", "quiet = yes\n", 2, "1: quiet is a switch and takes no value"},
      {"bad value", "caption = ok\nlevel = 13\n", 2, "2: --level: 13 is above 12"},
      {"bad option name", "option = fast\n", 2, "1: unknown option name 'fast' (see --help)"},
      {"not UTF-8", "caption = \xFF\xFE\n", 2, "1: not UTF-8 text"},
      {"another settings file", "settings = other.cfg\n", 2, "1: a settings file cannot name another"},
      {"unreadable file it names", "password-file = " + PathOf("missing.txt") + "\n", 1,
       "1: cannot open " + PathOf("missing.txt")},
  };
  for (const ErrorCase& c : cases) {
    const std::string file = WriteText("bad.cfg", c.Text);
    const ToolRun run = RunTool({"create", "--settings", file, "-o", PathOf("x.exe"), PathOf("bad.cfg")});
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.What;
    EXPECT_TRUE(run.Err.starts_with("sfxpack: " + file + ":" + c.Message)) << c.What << ": " << run.Err;
  }
  const ToolRun missing = RunTool({"create", "--settings", PathOf("none.cfg"), "-o", PathOf("x.exe"), "src"});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Err.find(PathOf("none.cfg")), std::string::npos) << missing.Err;
}
}  // namespace
