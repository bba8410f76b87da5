// Whether an output path stays inside the destination as Windows resolves it.
#include <gtest/gtest.h>

#include "extract/target_path.h"
#include "startup/path_helpers.h"

namespace {
TEST(StaysInsideTest, ComparesFullPaths) {
  const struct {
    const char* Target;
    const char* Destination;
    bool Inside;
  } cases[] = {
      {"C:\\dest\\a.txt", "C:\\dest", true},
      {"C:\\DEST\\sub\\a.txt", "c:\\dest", true},
      {"C:\\dest\\\\\\server\\share\\x", "C:\\dest", true},
      {"C:\\dest\\sub\\", "C:\\dest", true},
      {"C:\\x.txt", "C:", true},  // a drive root, as Start leaves it
      {"C:\\dest\\..\\x", "C:\\dest", false},
      {"C:\\destination\\x", "C:\\dest", false},
      {"C:\\dest\\a\\..\\..\\x", "C:\\dest", false},
      {"C:\\dest", "C:\\dest", false},
  };
  for (const auto& c : cases) {
    const std::string inside = FullPathOf(WithTrailingBackslash(c.Destination));
    EXPECT_EQ(StaysInside(c.Target, inside), c.Inside) << c.Target;
  }
}
}  // namespace
