// The settings table of create: the help and the man page list every setting, and a setting's
// long and short forms do the same.
#include <gtest/gtest.h>

#include <optional>

#include "create_options.h"
#include "base/failure.h"
#include "help_text.h"

namespace {
TEST(CreateOptions, HelpAndManPageListEverySetting) {
  const std::string help = CommandHelp("create");
  const std::string roff = CreateOptionsRoff();
  for (const CreateOption& option : CreateOptions()) {
    const std::string flag = std::string("--") + option.Name;
    // The space after the flag keeps a longer one from standing in for it: "--option" would
    // otherwise be found within "--options".
    EXPECT_NE(help.find(flag + " "), std::string::npos) << flag;
    std::string roffFlag;
    // The man page writes each hyphen of a flag as \-, so the flag is escaped the same way before
    // the search.
    for (const char c : flag) roffFlag += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(roff.find(roffFlag + (option.Value ? " " : "\n")), std::string::npos) << flag;
    // Compares addresses: the lookup must return the table's own entry. Of two settings with one
    // name, one would fail here.
    EXPECT_EQ(FindCreateOption(option.Name), &option);
  }
}

// The source comes first in one call and last in the other, so its place among the flags must not
// matter either.
TEST(CreateOptions, ShortFormsAndLevelDigitsMatchTheLongForms) {
  CreateSettings shortForms, longForms;
  ApplyCreateArguments({"src", "-o", "a.exe", "-q", "-3", "--option", "folders", "--option",
                        "automatic"},
                       shortForms);
  ApplyCreateArguments({"--output", "a.exe", "--quiet", "--level", "3", "--option", "folders",
                        "--option", "automatic", "src"},
                       longForms);
  for (const CreateSettings* settings : {&shortForms, &longForms}) {
    EXPECT_EQ(settings->OutPath, "a.exe");
    EXPECT_TRUE(settings->Build.Quiet);
    EXPECT_EQ(settings->Build.Level, 3);
    // folders is 0x0800 and automatic 0x0008: a repeated --option adds its bit and does not
    // replace the one before.
    EXPECT_EQ(settings->Build.Header.Options, 0x0808);
    EXPECT_EQ(settings->Build.Sources, std::vector<std::string>{"src"});
  }
}

TEST(CreateOptions, LevelsUpToTwelveAndBest) {
  // The last level given wins, whether it comes from --best, a digit or --level. Digit flags have
  // one digit, so -12 is refused although level 12 exists. Levels start at 0, which leaves -1 free
  // as the mark for refusal.
  const struct {
    std::vector<std::string> Args;
    int Level;  // -1: refused
  } rows[] = {
      {{}, 6},
      {{"-0"}, 0},
      {{"--level", "10"}, 10},
      {{"--level", "12"}, 12},
      {{"--best"}, 12},
      {{"--best", "-1"}, 1},
      {{"-9", "--best"}, 12},
      {{"--level", "13"}, -1},
      {{"--level", "-1"}, -1},
      {{"-12"}, -1},
  };
  for (const auto& row : rows) {
    CreateSettings settings;
    if (row.Level < 0) {
      EXPECT_THROW(ApplyCreateArguments(row.Args, settings), UsageError) << row.Args.back();
    } else {
      ApplyCreateArguments(row.Args, settings);
      // The row without arguments checks the default, and back() must not be called on its empty
      // list.
      EXPECT_EQ(settings.Build.Level, row.Level) << (row.Args.empty() ? "" : row.Args.back());
    }
  }
}
TEST(CreateOptions, MethodDeflateByDefaultOrLzma) {
  // As with levels, the last method wins. Names are matched with their case, and a flag without
  // its value is a usage error.
  const struct {
    std::vector<std::string> Args;
    std::optional<PackMethod> Method;  // nullopt: refused
  } rows[] = {
      {{}, PackMethod::Deflate},
      {{"--method", "deflate"}, PackMethod::Deflate},
      {{"--method", "lzma"}, PackMethod::Lzma},
      {{"--method", "lzma", "--method", "deflate"}, PackMethod::Deflate},
      {{"--method", "LZMA"}, std::nullopt},
      {{"--method", "zstd"}, std::nullopt},
      {{"--method"}, std::nullopt},
  };
  for (const auto& row : rows) {
    CreateSettings settings;
    const std::string shown = row.Args.empty() ? "" : row.Args.back();
    if (!row.Method) {
      EXPECT_THROW(ApplyCreateArguments(row.Args, settings), UsageError) << shown;
    } else {
      ApplyCreateArguments(row.Args, settings);
      EXPECT_EQ(settings.Build.Method, *row.Method) << shown;
    }
  }
}
}  // namespace
