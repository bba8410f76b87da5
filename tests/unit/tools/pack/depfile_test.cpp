// create's depfile: make's syntax for every path, whatever characters it holds.
#include "pack/depfile.h"
#include "tools/sfxpack_fixture.h"

namespace {
class DepfileTest : public SfxpackTest {};

// A space and a # get a backslash, a $ is doubled, and a backslash before a space is doubled ahead
// of the space's own. "x/.." is folded away, though no folder x is made here.
TEST_F(DepfileTest, PathsAreAbsoluteAndEscapedForMake) {
  const std::string folder = PathOf("");
  WriteDepfile(PathOf("out.d"), PathOf("my setup.exe"),
               {PathOf("a b/c#1.txt"), PathOf("price$5.txt"), PathOf("x/../back\\ slash.txt")});
  const Bytes bytes = ReadFileBytes(PathOf("out.d"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            folder + "my\\ setup.exe: \\\n  " + folder + "a\\ b/c\\#1.txt \\\n  " + folder +
                "price$$5.txt \\\n  " + folder + "back\\\\\\ slash.txt\n");
}
}  // namespace
