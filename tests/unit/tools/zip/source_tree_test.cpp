// The walk of the sources: every problem of the tree named in one run before anything is written,
// and the symbolic links to folders it leaves out counted apart from --exclude's.
#include <filesystem>
#include <sstream>

#include "tools/sfxpack_fixture.h"

namespace {
namespace fs = std::filesystem;

// Runs create on small trees built to hold awkward names and links, and reads its exit code,
// output and error text. Broken links, names that clash and names Windows cannot take stop the run
// with 1 and no out.exe; links to folders bring a warning and packing goes on. Create writes to
// the same out.exe in every run of a test, so a check that nothing was written has to come before
// a run that succeeds.
class SourceTreeTest : public SfxpackTest {
 protected:
  ToolRun Create(const std::string& tree, std::vector<std::string> flags = {}) {
    std::vector<std::string> args = {"create", "--stub", MakeStub(), PathOf(tree), "-o", PathOf("out.exe")};
    args.insert(args.end(), flags.begin(), flags.end());
    return RunTool(args);
  }

  // getline drops the newline and gives no empty line after a final one, so the number of lines is
  // the number of messages, and an empty text gives none.
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(SourceTreeTest, EveryKindOfProblemIsNamedInOneRunAndNothingIsWritten) {
  fs::create_directories(PathOf("tree/docs/html"));
  WriteText("tree/docs/html/Index.html", "a");
  WriteText("tree/docs/html/index.html", "b");
  WriteText("tree/CON.txt", "c");
  WriteText("tree/fine.txt", "d");
  // The link's name holds a wildcard and its target holds brackets: the message must show both as
  // they are, and escape the * only in the pattern it suggests.
  fs::create_symlink("../gone [1]", PathOf("tree/docs/old*link"));
  const ToolRun run = Create("tree");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_FALSE(fs::exists(PathOf("out.exe")));
  const std::vector<std::string> lines = Lines(run.Err);
  // One line each for the broken link, the clashing pair and CON.txt, then the total. The pair is
  // one problem although it names two files.
  ASSERT_EQ(lines.size(), 4u) << run.Err;
  for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("sfxpack: ")) << line;
  EXPECT_NE(run.Err.find("tree/docs/old*link: a symbolic link whose target (../gone [1]) is missing; "
                         "restore the target, or leave the link out with --exclude '/docs/old\\*link'"),
            std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("docs/html/Index.html and docs/html/index.html, which Windows takes for one name"),
            std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("leave one out with --exclude /docs/html/index.html\n"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("the name CON.txt cannot be extracted on Windows"), std::string::npos) << run.Err;
  EXPECT_EQ(lines.back(), "sfxpack: 3 problems in the sources; nothing was written");

  // The --exclude the message names leaves the link out, and the rest can then be packed.
  fs::remove(PathOf("tree/CON.txt"));
  // With one of the pair gone, index.html and fine.txt are the two entries packed; the link is the
  // one item left out.
  fs::remove(PathOf("tree/docs/html/Index.html"));
  const ToolRun excluded = Create("tree", {"--exclude", "/docs/old\\*link"});
  EXPECT_EQ(excluded.ExitCode, 0) << excluded.Err;
  EXPECT_EQ(excluded.Out, "packed 2 entries into " + PathOf("out.exe") + ", 1 left out\n");
}

TEST_F(SourceTreeTest, ManyProblemsAreShownUpToFiftyThenCounted) {
  fs::create_directories(PathOf("tree"));
  // Counting from 100 gives every name three digits, so the order by name is the order by number.
  for (int i = 0; i < 60; ++i) fs::create_symlink("missing", PathOf("tree/link" + std::to_string(100 + i)));
  const ToolRun run = Create("tree");
  EXPECT_EQ(run.ExitCode, 1);
  const std::vector<std::string> lines = Lines(run.Err);
  ASSERT_EQ(lines.size(), 51u) << run.Err;
  // The fiftieth problem, index 49, is link149; link150 to link159 are the ten that are only
  // counted.
  EXPECT_NE(lines[49].find("link149: a symbolic link whose target"), std::string::npos) << lines[49];
  EXPECT_EQ(lines[50], "sfxpack: 60 problems in the sources, 10 of them not shown; nothing was written");
  EXPECT_FALSE(fs::exists(PathOf("out.exe")));
}

TEST_F(SourceTreeTest, LinksToFoldersAreCountedApartInOneWarning) {
  fs::create_directories(PathOf("tree/real"));
  WriteText("tree/real/a.txt", "a");
  WriteText("tree/b.log", "b");
  for (const char* link : {"tree/l1", "tree/l2", "tree/l3", "tree/l4"}) fs::create_directory_symlink("real", PathOf(link));
  const ToolRun run = Create("tree", {"--exclude", "*.log"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The one entry is real/a.txt and the one item left out is b.log. The four links have a count of
  // their own and a.txt is not packed again through them.
  EXPECT_EQ(run.Out, "packed 1 entry into " + PathOf("out.exe") +
                         ", 1 left out, 4 symbolic links to folders not followed\n");
  // The warning names three links and counts the rest: 4 - 3 = 1 more.
  EXPECT_EQ(run.Err, "sfxpack: warning: 4 symbolic links to folders left out (not followed): " +
                         PathOf("tree/l1") + ", " + PathOf("tree/l2") + ", " + PathOf("tree/l3") + " and 1 more\n");
  // With -q both the summary and the warning go, while the exit code stays 0.
  const ToolRun quiet = Create("tree", {"--exclude", "*.log", "-q"});
  EXPECT_EQ(quiet.ExitCode, 0);
  EXPECT_EQ(quiet.Out + quiet.Err, "");
}
}  // namespace
