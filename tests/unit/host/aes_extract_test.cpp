// AES entries written through ExtractEntry over the host stand-in: AE-1 and AE-2 of each
// strength, the fields the program does not read, damage the authentication code catches (no
// file, an existing one kept), a verifier that matches for a wrong password, and the password
// flow.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "archive/entry_list.h"
#include "extract/crypt.h"
#include "startup/file_access.h"
#include "host/extract_fixture.h"
#include "support/aes_zip.h"
#include "support/zip_builder.h"

namespace {

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Data that deflate shrinks, longer than one piece of input.
std::string SampleData() {
  std::string data;
  for (int i = 0; data.size() < 100000; ++i) data += "line " + std::to_string(i * 7919 % 1000) + "\n";
  return data;
}

class AesEntryTest : public ExtractEntryTest {
 protected:
  // Extracts the only entry of the zip (after the entry's own change) to a path that holds old
  // text before, with the password known.
  ExtractRun ExtractOne(const BuiltEntry& built, const std::string& password,
                        const std::function<void(Bytes&)>& damage = nullptr,
                        const std::function<void(ArchiveEntry&)>& change = nullptr) {
    BuiltZip zip;
    zip.Entries = {built};
    Bytes bytes = BuildZip(zip);
    if (damage) damage(bytes);
    ReleaseEntryList();
    CloseHandleChecked(ArchiveHandle);
    Open(bytes);
    EXPECT_EQ(EntryCount, 1);
    ArchiveEntry entry = Entries[0];
    if (change) change(entry);
    Path = TempPath("aes.out");
    WriteWholeFile(Path, Bytes{'o', 'l', 'd'});
    Password = password;
    return Extract(entry, Path);
  }

  std::string Written() const { return Text(ReadWholeFile(Path)); }
  std::string Path;
};

TEST_F(AesEntryTest, EveryStrengthAndVersionIsDecrypted) {
  const std::string data = SampleData();
  for (const std::uint8_t strength : {1, 2, 3}) {
    for (const std::uint16_t version : {1, 2}) {
      for (const std::uint16_t method : {0, 8}) {
        const AesFields fields{.Strength = strength, .Version = version, .ActualMethod = method};
        const ExtractRun run = ExtractOne(AesEntry("a.txt", data, fields), "secret");
        EXPECT_TRUE(run.Written) << int(strength) << " " << version << " " << method;
        EXPECT_TRUE(Written() == data) << "the data as written";
      }
    }
  }
  EXPECT_TRUE(RecordedBoxes.empty());
  EXPECT_EQ(PasswordPrompts, 0);
}

TEST_F(AesEntryTest, MethodNinetyNineIsEncryptedWithoutFlagBitZero) {
  BuiltEntry entry = AesEntry("a.txt", "plain text");
  entry.Flags = 0;
  EXPECT_TRUE(ExtractOne(entry, "").Written == false);
  EXPECT_EQ(PasswordPrompts, 1) << "no password known: it asks";
  EXPECT_TRUE(ExtractOne(entry, "secret").Written);
  EXPECT_EQ(Written(), "plain text");
}

// What the program refuses, or finds damaged, and what is left at the path.
struct AesCase {
  const char* What;
  std::function<void(BuiltEntry&)> Build;
  std::function<void(Bytes&)> Damage;
  std::function<void(ArchiveEntry&)> Change;
  const char* Box;  // "><" stands for the output path
  bool FileReplaced;
};

class AesDamageTest : public AesEntryTest, public ::testing::WithParamInterface<AesCase> {};

TEST_P(AesDamageTest, IsReported) {
  const AesCase& c = GetParam();
  BuiltEntry built = AesEntry("a.txt", SampleData(), {.Version = 1, .ActualMethod = 8});
  if (c.Build) c.Build(built);
  const ExtractRun run = ExtractOne(built, "secret", c.Damage, c.Change);
  EXPECT_FALSE(run.Written);
  EXPECT_FALSE(run.Refused);
  EXPECT_EQ(run.ExitCode, -1) << "the run goes on";
  std::string box = c.Box;
  if (box.find("><") != std::string::npos) box.replace(box.find("><"), 2, Path);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{box});
  EXPECT_EQ(Written() != "old", c.FileReplaced);
  EXPECT_EQ(PasswordPrompts, 0);
}

// The offset of the entry's encrypted data in the built file: behind the local header, the name
// "a.txt" and the 16-byte salt and verifier of AES-256.
constexpr std::size_t EncryptedData = 30 + 5 + 16 + 2;

const char* const Damaged = "The data of >< is damaged, or the password is wrong";
const char* const Unknown = "Unknown compression type";

INSTANTIATE_TEST_SUITE_P(
    Cases, AesDamageTest,
    ::testing::Values(
        AesCase{"an encrypted byte changed", nullptr, [](Bytes& b) { b[EncryptedData + 100] ^= 1; }, nullptr,
                Damaged, false},
        AesCase{"the last encrypted byte changed", [](BuiltEntry&) {},
                [](Bytes& b) { b[Text(b).find("PK\x01\x02") - 11] ^= 0x80; }, nullptr, Damaged, false},
        AesCase{"a byte of the code changed", nullptr, [](Bytes& b) { b[Text(b).find("PK\x01\x02") - 1] ^= 1; },
                nullptr, Damaged, false},
        AesCase{"the entry cut short: the code is read from inside the data", nullptr, nullptr,
                [](ArchiveEntry& e) { e.CompressedSize -= 5; }, Damaged, false},
        AesCase{"smaller than salt, verifier and code", nullptr, nullptr, [](ArchiveEntry& e) { e.CompressedSize = 27; },
                Damaged, false},
        AesCase{"AE-1 with a CRC that differs: the file as written stays", [](BuiltEntry& e) { e.Crc ^= 1; }, nullptr,
                nullptr, "CRC32 Error in ><", true},
        AesCase{"AE-2 stored, shorter than its size", [](BuiltEntry& e) {
                  e = AesEntry("a.txt", "short", {});
                  e.Size = 6;
                }, nullptr, nullptr, "CRC32 Error in ><", true},
        AesCase{"vendor version 3", [](BuiltEntry& e) { e.Extra = AesField(3, 3, 8); }, nullptr, nullptr, Unknown,
                false},
        AesCase{"strength 0", [](BuiltEntry& e) { e.Extra = AesField(1, 0, 8); }, nullptr, nullptr, Unknown, false},
        AesCase{"strength 4", [](BuiltEntry& e) { e.Extra = AesField(1, 4, 8); }, nullptr, nullptr, Unknown, false},
        AesCase{"actual method 12", [](BuiltEntry& e) { e.Extra = AesField(1, 3, 12); }, nullptr, nullptr, Unknown,
                false},
        AesCase{"another vendor", [](BuiltEntry& e) { e.Extra = AesField(1, 3, 8, "XY"); }, nullptr, nullptr,
                Unknown, false},
        AesCase{"no AES field", [](BuiltEntry& e) { e.Extra.clear(); }, nullptr, nullptr, Unknown, false},
        AesCase{"a field of 6 bytes", [](BuiltEntry& e) { e.Extra = ExtraBlock(0x9901, e.Extra.substr(4, 6)); },
                nullptr, nullptr, Unknown, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A wrong password whose verifier happens to match (one in 65,536): the code catches it.
TEST_F(AesEntryTest, AWrongPasswordWithAMatchingVerifierLeavesNoFile) {
  const AesFields right{.Password = "right password", .Strength = 1, .Salt = FromHex("1011121314151617")};
  const ExtractRun run = ExtractOne(AesEntry("a.txt", SampleData(), right), "wrong 1614");
  EXPECT_FALSE(run.Written);
  EXPECT_FALSE(run.Refused) << "the verifier matched: no prompt";
  EXPECT_EQ(PasswordPrompts, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The data of " + Path + " is damaged, or the password is wrong"});
  EXPECT_EQ(Written(), "old");
}

struct AesPasswordCase {
  const char* What;
  std::string Known;
  std::vector<std::string> Answers;
  int Prompts, Signals;
  bool Written;
};

class AesPasswordTest : public AesEntryTest, public ::testing::WithParamInterface<AesPasswordCase> {};

TEST_P(AesPasswordTest, DecidesTheEntry) {
  const AesPasswordCase& c = GetParam();
  PasswordAnswers.assign(c.Answers.begin(), c.Answers.end());
  const ExtractRun run = ExtractOne(AesEntry("a.txt", "plain"), c.Known);
  EXPECT_EQ(run.Written, c.Written) << c.What;
  EXPECT_EQ(run.Refused, !c.Written) << c.What;
  EXPECT_EQ(PasswordPrompts, c.Prompts) << c.What;
  EXPECT_EQ(WrongPasswordSignals, c.Signals) << c.What;
  EXPECT_EQ(Written(), c.Written ? "plain" : "old") << c.What;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AesPasswordTest,
    ::testing::Values(AesPasswordCase{"three wrong answers", "", {"a", "b", "c"}, 3, 3, false},
                      AesPasswordCase{"known wrong, then right", "old", {"secret"}, 1, 0, true},
                      AesPasswordCase{"wrong, then right", "", {"guess", "secret"}, 2, 1, true},
                      AesPasswordCase{"known and right: no prompt", "secret", {}, 0, 0, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
