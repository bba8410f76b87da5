// --exclude patterns on paths inside the archive, as .gitignore reads them, and what create leaves
// out with them.
#include <filesystem>

#include "zip/exclude_patterns.h"
#include "tools/sfxpack_fixture.h"

namespace {
// Tests exclusion at two levels: single patterns handed straight to PatternExcludes from a table,
// and whole create runs over files made on disk. The runs give patterns by --exclude and through a
// list file, then judge the result by the exit code, the summary line and the names info prints.
// The table pins down the matching of one pattern on one path; what happens to a folder's contents
// and to the counts shows only in the runs.
struct PatternCase {
  // As the matcher gets it, after C++ has read the literal: "\\*.txt" here is the pattern \*.txt.
  const char* Pattern;
  const char* Path;
  // Whether the path is a folder. The text alone cannot tell, and build/ excludes the folder build
  // but not a file of that name.
  bool Folder;
  bool Excluded;
  const char* What;
};

const PatternCase PatternCases[] = {
    {"*.log", "build.log", false, true, "no slash: a name at the top"},
    {"*.log", "a/b/c/build.log", false, true, "no slash: a name at any depth"},
    {"*.log", "build.log.txt", false, false, "the whole name must match"},
    {"*.tar.gz", "dist/my app 1.0.tar.gz", false, true, "dots and spaces are plain characters"},
    {"my app?1.0", "my app 1.0", false, true, "? is one character"},
    {"a?b", "a/b", false, false, "? never matches a slash"},
    {"docs/*.txt", "docs/guide.txt", false, true, "a slash anchors at the root"},
    {"docs/*.txt", "en/docs/guide.txt", false, false, "an anchored pattern is not found deeper"},
    {"docs/*.txt", "docs/en/guide.txt", false, false, "* never matches a slash"},
    {"/build.log", "build.log", false, true, "a leading slash anchors too"},
    {"/build.log", "sub/build.log", false, false, "a leading slash anchors too, not deeper"},
    {"**/cache", "cache", true, true, "**/ matches no folder"},
    {"**/cache", "a/b/cache", true, true, "**/ matches any folders"},
    {"docs/**/old", "docs/old", true, true, "/**/ matches no folder"},
    {"docs/**/old", "docs/x/y/old", true, true, "/**/ matches several folders"},
    {"docs/**/old", "other/docs/old", false, false, "/**/ stays anchored"},
    {"docs/**", "docs/x/y.txt", false, true, "a final /** matches everything inside"},
    {"docs/**", "docs", true, false, "a final /** does not match the folder itself"},
    {"x/a**z", "x/a/b/z", false, true, "** elsewhere crosses slashes"},
    {"build/", "build", true, true, "a final slash matches a folder"},
    {"build/", "src/build", true, true, "a final slash alone does not anchor"},
    {"build/", "build", false, false, "a final slash does not match a file"},
    {"[Tt]emp*", "Temporary", false, true, "a bracket matches one of its characters"},
    {"file[0-9].txt", "file7.txt", false, true, "a bracket takes ranges"},
    {"file[!0-9].txt", "file7.txt", false, false, "[! negates"},
    {"file[.txt", "file[.txt", false, true, "an open bracket is a plain ["},
    {"\\*.txt", "*.txt", false, true, "a backslash takes * as it is"},
    {"\\*.txt", "a.txt", false, false, "a backslash takes * as it is, not as a wildcard"},
    {"\\!keep", "!keep", false, true, "a backslash takes a leading ! as it is"},
};

TEST(ExcludePatterns, MatchAsGitignoreDoes) {
  for (const PatternCase& c : PatternCases) {
    EXPECT_EQ(PatternExcludes(c.Pattern, c.Path, c.Folder), c.Excluded)
        << c.Pattern << " on " << c.Path << ": " << c.What;
  }
}

class ExcludeTest : public SfxpackTest {};

// The three entries are empty, read me.txt and src/main.c. The four left out are src/obj, cache
// and the two logs: an excluded folder counts as one, and main.o and deep/x.bin inside such
// folders add nothing.
TEST_F(ExcludeTest, LeftOutItemsAreCountedAndFoldersDropWhatTheyHold) {
  namespace fs = std::filesystem;
  for (const char* folder : {"tree/src/obj", "tree/cache/deep", "tree/empty", "tree/only logs"}) {
    fs::create_directories(PathOf(folder));
  }
  for (const char* file : {"tree/src/main.c", "tree/src/obj/main.o", "tree/cache/deep/x.bin",
                           "tree/read me.txt", "tree/only logs/a.log", "tree/only logs/b.log"}) {
    WriteText(file, "data\n");
  }
  // The # line and the blank line must not act as patterns. The other two work together with the
  // obj/ given by flag.
  const std::string list = WriteText("exclude.txt", "# build output\n\ncache/\n*.log\n");
  const ToolRun run = RunTool({"create", "--stub", MakeStub(), PathOf("tree"), "-o", PathOf("out.exe"),
                               "--exclude", "obj/", "--exclude-from", list});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "packed 3 entries into " + PathOf("out.exe") + ", 4 left out\n");
  const ToolRun info = RunTool({"info", PathOf("out.exe")});
  // A folder that was empty from the start keeps an entry of its own, unlike one emptied by the
  // patterns.
  EXPECT_NE(info.Out.find("name=empty\\\n"), std::string::npos) << info.Out;
  EXPECT_NE(info.Out.find("name=read me.txt\n"), std::string::npos) << info.Out;
  EXPECT_NE(info.Out.find("name=src\\main.c\n"), std::string::npos) << info.Out;
  EXPECT_EQ(info.Out.find("only logs"), std::string::npos) << "a folder of which all was left out gets no entry";
}

TEST_F(ExcludeTest, TakingAnExclusionBackIsRefused) {
  for (const auto& flags : {std::vector<std::string>{"--exclude", "!keep.log"},
                            std::vector<std::string>{"--exclude-from", WriteText("list.txt", "*.log\n!keep.log\n")}}) {
    // The list file doubles as the source to pack. Both sets of flags are built before the first
    // pass of the loop, so it exists in the --exclude pass too.
    std::vector<std::string> args{"create", "--stub", MakeStub(), PathOf("list.txt"), "-o", PathOf("out.exe")};
    args.insert(args.end(), flags.begin(), flags.end());
    const ToolRun run = RunTool(args);
    // A refused pattern ends with 2, as a wrong use of the command, and not with the 1 that
    // problems in the sources give.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Err.find("!keep.log: patterns that take an exclusion back"), std::string::npos) << run.Err;
  }
}
}  // namespace
