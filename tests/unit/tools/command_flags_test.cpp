// The table of commands and flags that the shell completion is written from agrees with the
// commands' usage lines; what the value names tell of a value; sfxpack version.
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <set>

#include "command_flags.h"
#include "help_text.h"
#include "sfxpack_fixture.h"

namespace {
// The flags named in the usage lines of a command's help (its text up to the first blank line).
std::set<std::string> UsageFlags(const std::string& command) {
  const std::string help = CommandHelp(command);
  const std::string usage = help.substr(0, help.find("\n\n"));
  std::set<std::string> flags;
  const std::regex flag(R"((^|[\s(\[|])(--?[a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(usage.begin(), usage.end(), flag); it != std::sregex_iterator(); ++it) {
    flags.insert((*it)[2]);
  }
  return flags;
}

TEST(CommandFlags, TheTableHoldsTheFlagsOfEachUsageLine) {
  std::set<std::string> names;
  for (const CommandEntry& command : Commands()) {
    names.insert(command.Name);
    // help takes a command's name; version's usage line names the program's own --version.
    if (std::string(command.Name) == "help" || std::string(command.Name) == "version") continue;
    std::set<std::string> table;
    for (const CommandFlag& flag : command.Flags) table.insert(flag.Flag);
    const std::set<std::string> usage = UsageFlags(command.Name);
    // create and sign name their settings in the usage line only as a group.
    if (std::string(command.Name) == "create" || std::string(command.Name) == "sign") {
      for (const std::string& flag : usage) EXPECT_TRUE(table.contains(flag)) << command.Name << " " << flag;
    } else {
      EXPECT_EQ(table, usage) << command.Name;
    }
  }
  EXPECT_EQ(names, (std::set<std::string>{"create", "info", "test", "sign", "textblock", "winget", "version", "help"}));
}

TEST(CommandFlags, ValueNamesTellTheKindOfValue) {
  const struct {
    const char* Value;
    ValueKind Kind;
  } rows[] = {
      {nullptr, ValueKind::None},       {"DIR", ValueKind::Folder},     {"F", ValueKind::File},
      {"FILE", ValueKind::File},        {"ZIP", ValueKind::File},       {"PATH", ValueKind::File},
      {"OUT.exe", ValueKind::File},     {"FILE.p12", ValueKind::File},  {"keep|adjust", ValueKind::Choice},
      {"N", ValueKind::Other},          {"0xNNNN", ValueKind::Other},   {"'COMMAND'", ValueKind::Other},
  };
  for (const auto& row : rows) EXPECT_EQ(KindOfValue(row.Value), row.Kind) << (row.Value ? row.Value : "switch");
}

TEST(CommandFlags, VersionNamesSfxpackTheStubAndTheLibraries) {
  const ToolRun version = RunTool({"version"});
  ASSERT_EQ(version.ExitCode, 0) << version.Err;
  EXPECT_EQ(RunTool({"--version"}).Out, version.Out);
  std::istringstream lines(version.Out);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_GE(all.size(), 4u) << version.Out;
  EXPECT_TRUE(std::regex_match(all[0], std::regex(R"(sfxpack \d+\.\d+\.\d+)"))) << all[0];
  EXPECT_TRUE(all[1].starts_with("stub: ")) << all[1];
  // A library a line, whatever others follow.
  const std::vector<std::string> libraries(all.begin() + 2, all.end());
  for (const std::string& library : {std::string("zlib ") + zlibVersion(), std::string("libdeflate ") + LIBDEFLATE_VERSION_STRING}) {
    EXPECT_NE(std::find(libraries.begin(), libraries.end(), library), libraries.end()) << library << " in\n" << version.Out;
  }
  EXPECT_EQ(RunTool({"version", "--stub"}).ExitCode, 2);
}
}  // namespace
