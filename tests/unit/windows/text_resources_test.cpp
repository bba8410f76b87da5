// The default texts as the stub carries them: resource 128 against its readable catalogue file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "startup/little_endian.h"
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

std::map<int, std::string> CatalogueFile(const char* name) {
  const char* source = std::getenv("FWSFX_SOURCE_DIR");
  return source == nullptr ? std::map<int, std::string>()
                           : ReadCatalogueFile(std::string(source) + "\\src\\resources\\texts\\" + name);
}

bool Begins(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
bool Ends(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(TextResourcesTest, DefaultBlockHoldsExactlyTheCatalogueFile) {
  const auto expected = CatalogueFile("default.txt");
  ASSERT_GT(expected.size(), 50u);

  EXPECT_EQ(LoadTextBlock(DefaultCatalogue, DefaultTextsResource), 0x0409);
  for (int id = 1; id < 256; ++id) {
    const auto entry = expected.find(id);
    EXPECT_EQ(MessageText(id), entry == expected.end() ? "" : entry->second) << "id " << id;
  }
  EXPECT_EQ(MessageText(227), "");  // the about box's first piece is not a default text
}

// Every language block holds its catalogue file, which translates every default text and
// nothing else; the about box texts keep the shapes it joins them by.
TEST_F(TextResourcesTest, LanguageBlocksTranslateEveryDefaultText) {
  const auto defaults = CatalogueFile("default.txt");
  const struct {
    const char* File;
    unsigned Resource;
    int Language;
  } languages[] = {{"default.txt", 128, 0x0409},
                   {"german.txt", 129, 0x0407},
                   {"french.txt", 130, 0x040C},
                   {"spanish.txt", 131, 0x0C0A}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.File);
    const auto texts = CatalogueFile(language.File);
    std::uint32_t size = 0;
    const std::uint8_t* block = FindTextResource(language.Resource, size);
    ASSERT_NE(block, nullptr);
    EXPECT_LT(LittleU16(block + 2), 10000);
    ASSERT_EQ(LoadTextBlock(LanguageCatalogue, language.Resource), language.Language);
    ASSERT_EQ(texts.size(), defaults.size());
    for (const auto& [id, text] : defaults) {
      const auto translated = texts.find(id);
      ASSERT_NE(translated, texts.end()) << "id " << id;
      // A text longer than the lookup takes would read as empty.
      EXPECT_EQ(LookupString(LanguageCatalogue, id), ToAnsi(65001, translated->second.c_str(), -1, false))
          << "id " << id;
    }
    const std::string& notice = texts.at(61);
    EXPECT_TRUE(Begins(notice, "\r\n") && Ends(notice, "\r\n")) << notice;
    EXPECT_EQ(notice.find("\r\n", notice.find("\r\n", 2) + 2), notice.size() - 2) << notice;
    EXPECT_TRUE(Begins(texts.at(63), " : \r\n- ") && Ends(texts.at(63), "\r\n"));
    EXPECT_TRUE(Begins(texts.at(65), " :\r\n") && Ends(texts.at(65), "\r\n"));
  }
}

TEST_F(TextResourcesTest, MissingResourceIsRefused) {
  unsigned missing = DefaultTextsResource + 1;
  std::uint32_t size = 1;
  while (FindTextResource(missing, size) != nullptr) ++missing;
  EXPECT_EQ(size, 0u);
  LoadTextBlock(LanguageCatalogue, DefaultTextsResource);
  EXPECT_EQ(LoadTextBlock(LanguageCatalogue, missing), -1);
  EXPECT_EQ(LanguageCatalogue.Bytes, nullptr);  // the block loaded before is gone too
}
}  // namespace
