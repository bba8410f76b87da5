// The pure-text path helpers.
#include <gtest/gtest.h>

#include "startup/path_helpers.h"

namespace {
TEST(PathText, NameAndFolderOfPath) {
  struct Case {
    const char* Path;
    const char* Name;
    const char* Folder;
  } cases[] = {
      {"C:\\dir\\file.txt", "file.txt", "C:\\dir"},
      {"C:\\file.txt", "file.txt", "C:\\"},  // a file in a drive root: the root keeps its "\"
      {"C:\\", "", "C:\\"},                   // a drive root is its own folder
      {"C:/", "", "C:/"},
      {"C:x", "x", "C:x"},                    // any three characters with a colon stay
      {"C:dir\\x", "x", "C:dir"},
      {"C:file.txt", "file.txt", "C:"},       // a final colon stays
      {"C:", "", "C:"},
      {"dir/sub\\file", "file", "dir/sub"},
      {"dir\\sub/", "", "dir\\sub"},
      {"\\file", "file", ""},
      {"file.txt", "file.txt", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(NameOfPath(c.Path), c.Name);
    EXPECT_EQ(FolderOfPath(c.Path), c.Folder);
  }
}

TEST(PathText, TrailingBackslashes) {
  EXPECT_EQ(WithTrailingBackslash(""), "");
  EXPECT_EQ(WithTrailingBackslash("C:\\dir"), "C:\\dir\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\dir\\"), "C:\\dir\\");
  EXPECT_EQ(WithTrailingBackslash("C:/dir/"), "C:/dir/\\") << "a slash is not a backslash";

  EXPECT_EQ(StripTrailingBackslashes("C:\\dir\\\\\\"), "C:\\dir");
  EXPECT_EQ(StripTrailingBackslashes("C:\\dir/"), "C:\\dir/");
  EXPECT_EQ(StripTrailingBackslashes("\\\\"), "");
  EXPECT_EQ(StripTrailingBackslashes("a\\b"), "a\\b");
}
}  // namespace
