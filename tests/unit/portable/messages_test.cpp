/*
 * Catalogue lookup, the choice between two catalogues, placeholder filling and number text are
 * checked mostly through tables of inputs and expected results. The catalogue tests turn id and
 * text pairs into block bytes, load them with LoadCatalogue and read them back by id. MessageText
 * and FormatMessageText read the shared DefaultCatalogue and LanguageCatalogue, so what a test has
 * loaded so far decides its answers.
 */
#include <gtest/gtest.h>

#include "startup/os_access.h"
#include "strings/FWSFXStrings19.h"
#include "support/core_test.h"

namespace {
class MessagesTest : public CoreTest {};

struct LookupCase {
  std::string Block;  // exactly these bytes, in a heap block of their size
  unsigned Id;
  std::string Expected;
  const char* Shows;
};

// A block is a run of entries, each an id byte, its text and a 0, with one more 0 in place of an
// id closing the run. Ids are cut to 8 bits: 256 + 5 = 261 finds entry 5, while 256 becomes 0 and
// finds nothing.
TEST_F(MessagesTest, LookupString) {
  const std::string block = StringBlockBytes({{1, "one"}, {5, "five"}, {7, ""}, {5, "second five"}, {255, "last"}});
  // The hand-written blocks pass their length because a plain literal would end at its first 0.
  // The id escape is a separate literal, as "\x05abc" would read a, b and c as further hex digits.
  const LookupCase cases[] = {
      {block, 1, "one", "the first entry"},
      {block, 5, "five", "the first of two entries with one id"},
      {block, 255, "last", "id 255"},
      {block, 256 + 5, "five", "only the low 8 bits of the id count"},
      {block, 512 + 1, "one", "only the low 8 bits of the id count"},
      {block, 0, "", "id 0"},
      {block, 256, "", "id 256 is id 0"},
      {block, 7, "", "an empty entry"},
      {block, 9, "", "an absent id"},
      {std::string("\x01" "a\0\0\x02" "b\0", 7), 2, "", "entries behind the closing 0"},
      {std::string("\x05" "abc", 4), 5, "abc", "no closing 0: the block's end ends the text"},
      {std::string("\x05" "abc", 4), 6, "", "no closing 0: the walk stays inside"},
      {std::string("\x05", 1), 5, "", "the block ends after an id byte"},
      {StringBlockBytes({{3, "line one\r\nline two"}}), 3, "line one\r\nline two", "CR LF kept"},
  };
  // Each case owns a fresh catalogue and must free its block itself.
  for (const LookupCase& c : cases) {
    CatalogueBlock catalogue;
    LoadCatalogue(catalogue, c.Block);
    EXPECT_EQ(LookupString(catalogue, c.Id), c.Expected) << c.Shows;
    FreeBlock(catalogue.Bytes);
  }
  EXPECT_EQ(LookupString(CatalogueBlock{}, 1), "") << "no block";
}

// The order counts: the first two expectations need LanguageCatalogue still empty. After the
// second load an absent id and an empty text both fall back to the default, so a translation
// cannot blank a message.
TEST_F(MessagesTest, MessageTextPrefersTheLanguageThenTheDefault) {
  LoadCatalogue(DefaultCatalogue, StringBlockBytes({{1, "default one"}, {2, "default two"}, {3, "default three"}}));
  EXPECT_EQ(MessageText(2), "default two") << "no language loaded";
  EXPECT_EQ(MessageText(4), "") << "absent everywhere: empty, no end";
  LoadCatalogue(LanguageCatalogue, StringBlockBytes({{1, "langue un"}, {2, ""}}));
  EXPECT_EQ(MessageText(1), "langue un");
  EXPECT_EQ(MessageText(2), "default two") << "empty in the language";
  EXPECT_EQ(MessageText(3), "default three") << "absent in the language";
  EXPECT_EQ(MessageText(4), "");
}

TEST_F(MessagesTest, FormatMessageTextFillsTheCatalogueText) {
  LoadCatalogue(DefaultCatalogue, StringBlockBytes({{18, ">< already exists, overwrite ?"}, {19, "><"}}));
  EXPECT_EQ(FormatMessageText(18, "C:\\out\\a.txt"), "C:\\out\\a.txt already exists, overwrite ?");
  EXPECT_EQ(FormatMessageText(19, ""), "");
}

struct FillCase {
  std::string Text, First, Second, Expected;
  const char* Shows;
};

// Only the first "><" is filled, found by position: in ">><<" it starts at the second character,
// which leaves ">1<".
TEST_F(MessagesTest, FillPlaceholders) {
  const FillCase one[] = {
      {"Cannot write to ><", "a.txt", "", "Cannot write to a.txt", "at the end"},
      {"><: done", "x", "", "x: done", "at the start"},
      {"no placeholder", "ignored", "", "no placeholder", "none: unchanged, argument dropped"},
      {"a >< b >< c", "1", "", "a 1 b >< c", "only the first"},
      {"<> and > <", "1", "", "<> and > <", "not a placeholder"},
      {">><<", "1", "", ">1<", "the first occurrence of the pair"},
      {"", "1", "", "", "empty template"},
      {"><", "", "", "", "empty argument"},
  };
  for (const FillCase& c : one) EXPECT_EQ(FillPlaceholder(c.Text, c.First), c.Expected) << c.Shows;
  // The second fill searches the result of the first. With "a><" the text becomes "from a>< to
  // ><", so "b" lands inside the first argument and the later pair stays.
  const FillCase two[] = {
      {"from >< to ><", "a", "b", "from a to b", "left to right"},
      {"from >< to ><", "a><", "b", "from ab to ><", "the second lands in the first argument's pair"},
      {"only ><", "a", "b", "only a", "one placeholder: the second argument dropped"},
  };
  for (const FillCase& c : two)
    EXPECT_EQ(FillPlaceholders(c.Text, c.First, c.Second), c.Expected) << c.Shows;
}

// MinDigits pads with zeros but never cuts: 1234 at 3 stays whole. Zero has no digits of its own,
// so at 0 it gives an empty text. Padding stops at 24 characters, so 5 at 30 yields 23 zeros and
// the 5.
TEST_F(MessagesTest, NumberText) {
  struct Row {
    int MinDigits;
    std::uint64_t Value;
    std::string Expected;
  };
  const Row rows[] = {
      {3, 7, "007"},
      {3, 0, "000"},
      {0, 0, ""},
      {1, 0, "0"},
      {0, 1234, "1234"},
      {3, 1234, "1234"},
      {-5, 42, "42"},
      {0, 18446744073709551615ull, "18446744073709551615"},
      {0, 4294967295ull, "4294967295"},
      {0, 4294967296ull, "4294967296"},
      {0, 10000000000000000000ull, "10000000000000000000"},
      {24, 0, std::string(24, '0')},
      {30, 5, std::string(23, '0') + "5"},
      {22, 18446744073709551615ull, "0018446744073709551615"},
  };
  for (const Row& r : rows) EXPECT_EQ(NumberText(r.MinDigits, r.Value), r.Expected) << r.MinDigits << ", " << r.Value;
}
}  // namespace
