// The default texts as the stub carries them: resource 128 against its readable catalogue file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "strings/text_blocks.h"
#include "support/core_test.h"

namespace {
// The catalogue file's entries: "id<TAB>text" lines with the escapes \r \n \t \\ \xNN.
std::map<int, std::string> ReadCatalogueFile(const std::string& path) {
  std::map<int, std::string> entries;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    std::string text;
    for (std::size_t i = tab + 1; i < line.size(); ++i) {
      if (line[i] != '\\') {
        text += line[i];
        continue;
      }
      const char e = line[++i];
      if (e == 'x') {
        text += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        text += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
      }
    }
    entries[std::stoi(line.substr(0, tab))] = text;
  }
  return entries;
}

class TextResourcesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ModuleInstance = GetModuleHandleA(nullptr);
  }
};

TEST_F(TextResourcesTest, DefaultBlockHoldsExactlyTheCatalogueFile) {
  const char* source = std::getenv("FWSFX_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const auto expected =
      ReadCatalogueFile(std::string(source) + "\\src\\resources\\texts\\default.txt");
  ASSERT_GT(expected.size(), 50u);

  EXPECT_EQ(LoadTextBlock(DefaultCatalogue, DefaultTextsResource), 0x0409);
  for (int id = 1; id < 256; ++id) {
    const auto entry = expected.find(id);
    EXPECT_EQ(MessageText(id), entry == expected.end() ? "" : entry->second) << "id " << id;
  }
  EXPECT_EQ(MessageText(227), "");  // the about box's first piece is not a default text
}

TEST_F(TextResourcesTest, MissingResourceIsRefused) {
  std::uint32_t size = 1;
  EXPECT_EQ(FindTextResource(DefaultTextsResource + 1, size), nullptr);
  EXPECT_EQ(size, 0u);
  LoadTextBlock(LanguageCatalogue, DefaultTextsResource);
  EXPECT_EQ(LoadTextBlock(LanguageCatalogue, DefaultTextsResource + 1), -1);
  EXPECT_EQ(LanguageCatalogue.Bytes, nullptr);  // the block loaded before is gone too
}
}  // namespace
