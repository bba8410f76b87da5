// The path helpers that ask the file system.
#include <windows.h>

#include <gtest/gtest.h>

#include "startup/path_helpers.h"
#include "support/core_test.h"
#include "support/test_files.h"

namespace {
TEST(PathHelpers, ExistenceOfFilesAndFolders) {
  const std::string folder = TempPath("exists");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string file = folder + "\\file.txt";
  WriteWholeFile(file, {1});
  EXPECT_TRUE(FolderExists(folder));
  // A trailing backslash makes no difference for a folder, while a file is never taken for one,
  // though PathExists accepts both.
  EXPECT_TRUE(FolderExists(folder + "\\"));
  EXPECT_FALSE(FolderExists(file));
  EXPECT_TRUE(PathExists(file));
  EXPECT_TRUE(PathExists(folder));
  EXPECT_FALSE(PathExists(folder + "\\missing"));
  EXPECT_FALSE(FolderExists(folder + "\\missing"));
}

TEST(PathHelpers, MakeFolderChainCreatesMissingParentsTopDown) {
  const std::string base = TempPath("chain");
  // The base folder is missing too, so four levels are made in one call; both kinds of slash
  // separate names, and the doubled one at the end adds no level.
  EXPECT_TRUE(MakeFolderChain(base + "\\a\\b/c\\\\"));
  EXPECT_TRUE(FolderExists(base + "\\a\\b\\c"));
  EXPECT_TRUE(MakeFolderChain(base + "\\a\\b")) << "an existing folder";
  // An empty path, a bare drive and a drive root leave nothing to create, which counts as success.
  EXPECT_TRUE(MakeFolderChain(""));
  EXPECT_TRUE(MakeFolderChain("C:"));
  EXPECT_TRUE(MakeFolderChain("C:\\"));

  WriteWholeFile(base + "\\file", {1});
  // The chain stops at the first step that cannot be a folder and reports failure.
  EXPECT_FALSE(MakeFolderChain(base + "\\file\\x\\y")) << "a file in the way";
  EXPECT_FALSE(PathExists(base + "\\file\\x"));
}

// Forms whose last step names a folder that the chain itself has just made, in a fresh folder.
TEST(PathHelpers, MakeFolderChainTakesAFolderThatExistsByItsLastStep) {
  // Both texts are appended to a fresh base: path is what is asked for, and made is the folder
  // that must exist afterwards.
  const struct {
    const char* path;
    const char* made;
  } cases[] = {
      {"\\.", ""},              // "out\." of a name "./readme.txt"
      {"\\a\\.\\b", "\\a\\b"},  // "a/./b"
      {"\\a\\\\b", "\\a\\b"},   // "a//b"
      {"\\a\\.\\.", "\\a"},      // "a/./."
  };
  int round = 0;
  for (const auto& c : cases) {
    // Each case gets its own base, dot0 to dot3, so a folder left by an earlier case cannot make a
    // later one pass.
    const std::string base = TempPath("dot" + std::to_string(round++));
    EXPECT_TRUE(MakeFolderChain(base + c.path)) << c.path;
    EXPECT_TRUE(FolderExists(base + c.made)) << c.path;
  }
}

TEST(PathHelpers, FullPathAndCurrentFolder) {
  char saved[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, saved);
  const std::string folder = TempPath("current");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  const std::string current = CurrentFolder();
  EXPECT_TRUE(TextEquals(current, FullPathOf(folder)));
  EXPECT_NE(current.back(), '\\');
  EXPECT_TRUE(TextEquals(FullPathOf("x\\y\\"), current + "\\x\\y\\")) << "a trailing backslash survives";
  EXPECT_EQ(FullPathOf("C:\\a\\..\\b"), "C:\\b");
  EXPECT_EQ(FullPathOf(""), "");
  EXPECT_EQ(FullPathOf("C:\\" + std::string(1600, 'p')), "") << "longer than the buffer";
  const std::string wide = "C:\\" + Repeated("\u65E5", 250);  // 250 characters, 750 bytes
  EXPECT_EQ(FullPathOf(wide), wide);

  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  EXPECT_EQ(CurrentFolder(), "C:\\") << "a drive root keeps its backslash";
  SetCurrentDirectoryA(saved);
}

TEST(PathHelpers, TextEqualsIgnoresCaseOnly) {
  EXPECT_TRUE(TextEquals("Setup.exe", "SETUP.EXE"));
  EXPECT_TRUE(TextEquals("", ""));
  EXPECT_FALSE(TextEquals("Setup.exe", "Setup.ex"));
  // Length counts as well: a trailing blank makes two texts different.
  EXPECT_FALSE(TextEquals("Setup.exe", "Setup.exe "));
  EXPECT_FALSE(TextEquals("<VOLATILE>", "<VOLATILE"));
}
}  // namespace
