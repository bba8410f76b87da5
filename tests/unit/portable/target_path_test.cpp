// Which list texts may be put behind the destination folder.
#include <gtest/gtest.h>

#include "extract/target_path.h"

namespace {
// Dots are refused only as a whole component, so "a..b" passes, and "COM0" or "nul_x" merely
// resemble device names.
TEST(EntryNameTest, PlainNamesAndHarmlessComponentsPass) {
  for (const char* name : {"readme.txt", "docs\\guide.txt", "docs\\", "\\x", "\\\\server\\share\\x",
                           "a\\.\\b", ".\\x", "a\\\\b", ".hidden", "a..b", "x.", "CONFIG.SYS",
                           "COM0", "COM10", "LPT", "nul_x", "conx\\..x"})
    EXPECT_TRUE(IsPlainEntryName(name)) << name;
}

// Windows drops trailing dots and spaces, so ".. " still climbs, and a device name counts even
// with an extension or inside a folder.
TEST(EntryNameTest, NamesWindowsWouldResolveElsewhereAreRefused) {
  for (const char* name : {"..\\x", "../x", "..\\", "..", "a\\..\\..\\x", "a\\..", ".. \\x",
                           "...\\x", ". .\\x", " \\x", "C:\\x", "C:x", "x:stream", "a\\b:c",
                           "CON", "con", "nul.txt", "COM1.log", "lpt9", "AUX.tar.gz", "PRN ",
                           "NUL...", "docs\\CON\\x", "CONIN$", "conout$.txt"})
    EXPECT_FALSE(IsPlainEntryName(name)) << name;
}
}  // namespace
