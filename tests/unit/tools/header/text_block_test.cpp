// Catalogue files, the compressed text block, and the default catalogue the build packs into
// resource 128.
#include <random>
#include <set>

#include "base/failure.h"
#include "tools/sfxpack_fixture.h"
#include "header/string_block.h"
#include "header/text_block.h"

namespace {
std::string ReadText(const std::string& path) {
  const Bytes bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Only a # at the start of a line makes a comment, so the text of id 255 keeps its own. The
// carriage return of a CRLF line end is dropped while the spaces before it stay. Id 18 comes after
// 255: a catalogue need not be in order of id.
TEST(Catalogue, ParsesEscapesCommentsAndLineEnds) {
  const StringEntries entries = ParseCatalogue(
      "# comment\n"
      "\n"
      "1\tplain text\n"
      "2\t  spaces kept  \r\n"
      "3\tline\\r\\nbreak\\ttab\\\\back\\x7F\n"
      "255\t# not a comment\n"
      "18\t>< already exists, overwrite ?");  // no line end at the very end
  const StringEntries expected = {{1, "plain text"},
                                  {2, "  spaces kept  "},
                                  {3, "line\r\nbreak\ttab\\back\x7F"},
                                  {18, ">< already exists, overwrite ?"},
                                  {255, "# not a comment"}};
  EXPECT_EQ(entries, expected);
}

TEST(Catalogue, RefusesMalformedLinesNamingTheLine) {
  const struct {
    const char* Text;
    const char* Message;
  } rows[] = {
      {"1\ta\n1\tb\n", "line 2: id 1 given twice"},
      {"1 a\n", "line 1: expected ID<TAB>text"},
      {"0\ta\n", "line 1: id '0' is not a number 1..255"},
      {"256\ta\n", "line 1: id '256' is not a number 1..255"},
      {"x\ta\n", "line 1: id 'x' is not a number 1..255"},
      {"#\n7\t\n", "line 2: id 7 has an empty text (leave the id out instead)"},
      {"7\ta\\q\n", "line 1: unknown escape \\q"},
      {"7\ta\\\n", "line 1: backslash at the end of a text"},
      {"7\ta\\x00\n", "line 1: \\x00 cannot be stored in a text"},
      {"7\ta\\x4\n", "line 1: \\x needs two hex digits"},
      {"7\t\xC3(\n", "line 1: id 7 is not valid UTF-8"},
  };
  for (const auto& row : rows) {
    try {
      ParseCatalogue(row.Text);
      ADD_FAILURE() << "accepted: " << row.Text;
    } catch (const InputError& error) {
      // The whole message is compared, so a change of wording in the parser has to be made in the
      // table too.
      EXPECT_STREQ(error.what(), row.Message);
    }
  }
}

// The block of the shipped catalogue decodes with the extractor's decoder to exactly the ids
// the program's default texts have, and fits the loader's limit.
TEST(DefaultCatalogue, PacksIntoABlockTheExtractorLoads) {
  const StringEntries entries = ParseCatalogue(ReadText(SFXPACK_DEFAULT_CATALOGUE));
  std::set<int> ids;
  for (const auto& entry : entries) ids.insert(entry.first);
  std::set<int> expected;
  for (int id = 1; id <= 66; ++id) expected.insert(id);
  // 66 ids less these 13, plus 70 and 71, leave 55. An id added to or dropped from the catalogue
  // has to be changed here as well.
  for (const int absent : {4, 15, 24, 25, 26, 27, 45, 54, 55, 56, 57, 58, 59}) expected.erase(absent);
  expected.insert(70);  // the list of switches
  expected.insert(71);  // an entry without memory to extract it
  EXPECT_EQ(ids, expected);
  // These texts begin with, or consist of, spaces and line breaks that are part of the layout;
  // trimming in the parser or the catalogue would lose them.
  EXPECT_EQ(entries.at(66), " ");
  EXPECT_EQ(entries.at(61).substr(0, 2), "\r\n");
  EXPECT_EQ(entries.at(63).substr(0, 5), " : \r\n");
  EXPECT_EQ(entries.at(65).substr(0, 4), " :\r\n");

  // The block is the language, C and U with 2 bytes each, the CRC with 4, then the deflate data
  // from offset 10.
  const Bytes block = EncodeTextBlock(entries, DefaultLanguage);
  EXPECT_EQ(Get16(block, 0), 0x0409);
  const std::uint16_t compressed = Get16(block, 2), uncompressed = Get16(block, 4);
  EXPECT_LT(compressed, CompressedTextLimit);
  EXPECT_EQ(block.size(), 10u + compressed);
  std::uint32_t crc = 0;
  const Bytes decoded = InflateWithExtractor(block.data() + 10, compressed, uncompressed, crc);
  EXPECT_EQ(crc, Get32(block, 6));
  EXPECT_EQ(DecodeStringBlock(decoded), entries);
}

class Textblock : public SfxpackTest {};

TEST_F(Textblock, WritesTheBlockWithTheLanguageAndRefusesOversizedOnes) {
  const std::string catalogue = WriteText("c.txt", "1\tFilename\n");
  ToolRun run = RunTool({"textblock", "--language", "0x0407", catalogue, "-o", PathOf("b.bin")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(Get16(ReadFileBytes(PathOf("b.bin")), 0), 0x0407);

  // Random text that stays near 20 KB after deflate.
  std::mt19937 random(7);
  // 62 letters carry just under 6 bits each, so 20,000 of them cannot be packed below some 14,900
  // bytes, well over the limit. The fixed seed and the plain remainder give the same text on every
  // run and platform.
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string big;
  for (int id = 1; id <= 100; ++id) {
    big += std::to_string(id) + "\t";
    for (int i = 0; i < 200; ++i) big += letters[random() % letters.size()];
    big += "\n";
  }
  run = RunTool({"textblock", WriteText("big.txt", big), "-o", PathOf("big.bin")});
  // Exit code 1 stands for input that is refused, 2 for a wrong command line, as with language 0
  // below.
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Err.starts_with("sfxpack: ")) << run.Err;
  EXPECT_NE(run.Err.find("the extractor takes fewer than 10000"), std::string::npos) << run.Err;
  // The refusal must come before anything is written, or leave nothing behind.
  EXPECT_FALSE(std::filesystem::exists(PathOf("big.bin")));

  run = RunTool({"textblock", "--language", "0", catalogue, "-o", PathOf("b.bin")});
  EXPECT_EQ(run.ExitCode, 2) << run.Err;
}
}  // namespace
