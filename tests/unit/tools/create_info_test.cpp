// sfxpack create writes what sfxpack info reads back, and the header block as the extractor
// decodes it.
#include <filesystem>

#include "header/header_block.h"
#include "sfxpack_fixture.h"

namespace {
// Header settings as flags, and the info lines they must give.
struct RoundTripCase {
  const char* What;
  std::vector<std::string> Flags;
  std::map<std::string, std::string> Expected;
};

// One text for each of the five strings. The letters outside ASCII, the backslashes and the line
// break and tab in the start message are what a wrong conversion on the way in or out would
// damage.
const std::vector<std::string> AllStrings = {
    "--caption", "Entpacker für Größen",
    "--destination", "%ProgramFiles%\\Zoë",
    "--run", "C:\\Prog\\setup.exe /q",
    "--fallback", "Ça va: ><",
    "--start-message", "Zeile 1\r\nZeile 2\t€",
};
// The same five texts as info prints them. Control characters come back as visible escapes, so the
// start message holds a backslash and an r here where AllStrings holds a real carriage return; a
// single backslash stays single.
const std::map<std::string, std::string> AllStringsShown = {
    {"caption", "Entpacker für Größen"},
    {"destination", "%ProgramFiles%\\Zoë"},
    {"run", "C:\\Prog\\setup.exe /q"},
    {"fallback", "Ça va: ><"},
    {"start-message", "Zeile 1\\r\\nZeile 2\\t€"},
};

// Takes the first list by value, so the shared constants passed in stay as they are for the other
// rows.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::map<std::string, std::string> Merged(std::map<std::string, std::string> a,
                                          const std::map<std::string, std::string>& b) {
  // Assignment and not insert: on a key both maps hold, the row's own value wins over the shared
  // one.
  for (const auto& [key, value] : b) a[key] = value;
  return a;
}

// The option values are sums of bits: --options 0x6001 with --compress-strings (0x8000) gives
// 0xE001, and bits without a name are shown as hex. Start styles add up likewise: 3 + 0x30 + 0x200
// is 0x0233. Overwrite modes 2 and 3 both read "ask", so only the number tells them apart. The
// header size of 13 is 12 fixed bytes and the zero that ends an empty string list.
const RoundTripCase RoundTripCases[] = {
    {"defaults: no strings, nothing set",
     {},
     {{"options", "0x0000 ()"}, {"overwrite", "0 (overwrite)"}, {"start-style", "0x0000 (ok)"},
      {"compressed-strings", "no"}, {"caption", ""}, {"start-message", ""}, {"header-size", "13"}}},
    {"plain strings, every option by name",
     Joined(AllStrings, {"--option", "offer-run", "--option", "choose-files", "--option",
                         "hide-overwrite", "--option", "automatic", "--option", "no-success",
                         "--option", "expand-variables", "--option", "hide-list", "--option",
                         "no-show-files", "--option", "may-leave-automatic", "--option",
                         "cancellable", "--option", "folders", "--option", "always-success",
                         "--overwrite", "skip", "--start-style", "yesnocancel+exclamation+default3"}),
     Merged(AllStringsShown,
            {{"options", "0x1BFF (offer-run choose-files hide-overwrite automatic no-success "
                         "expand-variables hide-list no-show-files may-leave-automatic cancellable "
                         "folders always-success)"},
             {"overwrite", "1 (skip)"},
             {"start-style", "0x0233 (yesnocancel+exclamation+default3)"},
             {"compressed-strings", "no"}})},
    {"compressed strings, numeric values and unnamed bits",
     Joined(AllStrings, {"--compress-strings", "--options", "0x6001", "--overwrite", "3",
                         "--start-style", "0x2124"}),
     Merged(AllStringsShown, {{"options", "0xE001 (offer-run 0x2000 0x4000 compressed-strings)"},
                              {"overwrite", "3 (ask)"},
                              {"start-style", "0x2124 (yesno+question+default2+0x2000)"},
                              {"compressed-strings", "yes"}})},
    {"compressed-strings by its option name",
     {"--option", "compressed-strings", "--caption", "x", "--overwrite", "ask"},
     {{"options", "0x8000 (compressed-strings)"}, {"compressed-strings", "yes"},
      {"caption", "x"}, {"overwrite", "2 (ask)"}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundTripCase; without it a row would be printed as raw bytes.
void PrintTo(const RoundTripCase& row, std::ostream* out) { *out << row.What; }

// WithParamInterface and not TestWithParam, because SfxpackTest already brings the ::testing::Test
// base and a second one would be ambiguous.
class CreateInfo : public SfxpackTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CreateInfo, InfoShowsEveryFieldThatCreateWrote) {
  const RoundTripCase& row = GetParam();
  const std::string zip = MakeZip();
  const std::string out = PathOf("out.exe");
  const ToolRun create = RunTool(Joined({"create", "--stub", MakeStub(), "--zip", zip, "-o", out},
                                        row.Flags));
  ASSERT_EQ(create.ExitCode, 0) << row.What << ": " << create.Err;
  // A successful create must also be silent, so a new warning for any of these rows fails here.
  EXPECT_EQ(create.Err, "");
  const ToolRun info = RunTool({"info", out});
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  auto fields = InfoFields(info.Out);
  // The header block starts where the stub's image ends, at 1024; the archive start below is
  // counted from there, 1037 for the row without strings.
  EXPECT_EQ(fields["image-end"], "1024");
  EXPECT_EQ(fields["signature"], "0x0C005651 (ok)");
  const std::uint64_t headerSize = std::stoull(fields["header-size"]);
  EXPECT_EQ(fields["archive-start"], std::to_string(1024 + headerSize));
  // The zip is appended at its full size, neither packed again nor trimmed.
  EXPECT_EQ(fields["archive-bytes"], std::to_string(std::filesystem::file_size(zip)));
  // The extractor's reader finds the kept zip behind the header block with both entries.
  EXPECT_EQ(fields["archive-base"], fields["archive-start"]);
  EXPECT_EQ(fields["entries"], "2");
  // Only the end of the line is compared, so the facts printed before the volume and name are left
  // open.
  EXPECT_TRUE(fields["entry-2"].ends_with(" volume=0 name=b.bin")) << fields["entry-2"];
  // A row names just the fields it is about; the others go unchecked for it.
  for (const auto& [key, value] : row.Expected) EXPECT_EQ(fields[key], value) << row.What << ", " << key;
}

INSTANTIATE_TEST_SUITE_P(Rows, CreateInfo, ::testing::ValuesIn(RoundTripCases));

// The compressed string block, read the way the extractor reads it: C, U, CRC-32, then C bytes
// of raw deflate through its own decoder, whose CRC must match.
TEST(HeaderBlock, CompressedStringsDecodeWithTheExtractorsInflate) {
  // Zeroed, so that the options set next are the only ones in the block. The compressed-strings
  // bit is what makes the encoder deflate the strings.
  SfxHeader header{};
  header.Options = OptionCompressedStrings | OptionAutomatic;
  const StringEntries strings = {{1, "Überschrift"}, {3, "run.exe"}, {5, "Line\r\nnext"}};
  const Bytes block = EncodeHeaderBlock(header, strings);
  // 20 bytes are the 12 fixed ones plus C and U (2 each) and the CRC (4). The test must stop here
  // on a shorter block, as the reads below would run past its end.
  ASSERT_GE(block.size(), 20u);
  const std::uint16_t compressed = Get16(block, 12), uncompressed = Get16(block, 14);
  EXPECT_EQ(Get16(block, 4), block.size());  // HeaderSize
  EXPECT_EQ(compressed, block.size() - 20);  // so C <= HeaderSize - 12 holds
  std::uint32_t crc = 0;
  const Bytes decoded = InflateWithExtractor(block.data() + 20, compressed, uncompressed, crc);
  EXPECT_EQ(crc, Get32(block, 16));
  // Each entry is its id as one byte, the UTF-8 text and a zero; one more zero ends the list. The
  // literal is split after \x9C because the "be" that follows would be read as further hex digits.
  // The zeros are added as characters, since a string made from a literal stops at its first zero.
  const std::string expected = std::string("\x01\xC3\x9C" "berschrift") + '\0' + "\x03run.exe" +
                               '\0' + "\x05Line\r\nnext" + '\0' + '\0';
  EXPECT_EQ(std::string(decoded.begin(), decoded.end()), expected);
}

// The licence record behind the header block: its sizes and CRC as the extractor reads them,
// its text through the extractor's decoder, and the zip data only behind it; the option bit
// follows the licence whatever the header said.
TEST(HeaderBlock, LicenceRecordFollowsTheBlockAndDecodesWithTheExtractorsInflate) {
  // At 34 bytes a line the text comes to about 68,000 bytes, more than 16 bits can count, so a
  // record with sizes as narrow as those of the string block would fail.
  const std::string text = "Licence\r\n" + Repeated("Ελληνικά 日本語 terms\r\n", 2000);
  SfxHeader header{};
  const StringEntries strings = {{1, "Setup"}};
  const Bytes plain = EncodeHeaderBlock(header, strings);
  const Bytes block = EncodeHeaderBlock(header, strings, text);
  const std::size_t at = Get16(block, 4);  // HeaderSize: the record lies behind it
  // HeaderSize leaves the licence out: it equals the size of the block encoded without one.
  EXPECT_EQ(at, plain.size());
  EXPECT_EQ(Get16(block, 6), OptionLicence);
  const std::uint32_t compressed = Get32(block, at), uncompressed = Get32(block, at + 4);
  // The record's own head is 12 bytes: compressed size, uncompressed size and CRC, 4 each.
  EXPECT_EQ(block.size(), at + 12 + compressed);
  std::uint32_t crc = 0;
  const Bytes decoded = InflateWithExtractor(block.data() + at + 12, compressed, uncompressed, crc);
  EXPECT_EQ(crc, Get32(block, at + 8));
  EXPECT_EQ(std::string(decoded.begin(), decoded.end()), text);

  // The other direction: the bit is set but no text is given, and the encoder must clear it, so
  // the bytes equal those of the plain block.
  header.Options = OptionLicence;
  EXPECT_EQ(EncodeHeaderBlock(header, strings), plain) << "no licence, no option bit";
}
}  // namespace
