#include "extract/crypt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "extract/crc32.h"
#include "inflate/FWSFXInflate19.h"
#include "support/core_test.h"
#include "support/inflate_runs.h"
#include "support/test_files.h"
#include "support/zip_reader.h"

namespace {
// One byte for each character, three in all; the hex escape ends at the t, which is no hex digit.
const std::string Latin1Password = "\xe9t\xe9";  // made with zip -P $'\xe9t\xe9'
const std::string StoredText = "The stored entry of the fixture.\r\n";

// Must rebuild the entry's text exactly, because the inflated output is compared with it as a
// whole.
std::string DeflatedText() {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "deflated line " + std::to_string(i) + " of the fixture\n";
  return text;
}

// The fixture encrypted.zip, read once.
class CryptTest : public CoreTest {
 protected:
  // The archive is shared by the whole suite, so tests copy what they want to decrypt and leave
  // these bytes alone.
  static void SetUpTestSuite() {
    Encrypted = new Bytes(ReadWholeFile(DataPath("encrypted.zip")));
  }
  static void TearDownTestSuite() {
    delete Encrypted;
  }

  // The 24-byte test buffer: the entry's encrypted header in its second half.
  static std::array<std::uint8_t, 24> HeaderBuffer(const Bytes& zip, const FixtureEntry& e) {
    // The first half starts as zeros and receives the decrypted header; the second half must stay
    // encrypted so that another password can be tried on it.
    std::array<std::uint8_t, 24> buffer{};
    std::memcpy(buffer.data() + 12, zip.data() + e.DataOffset, 12);
    return buffer;
  }

  // One password form tried on the header as the extractor tries it: an empty one at once
  // refused; else the keys from the password, the header decrypted (into the first half, the
  // second half kept for the next try) and its check byte compared.
  static bool Check(std::array<std::uint8_t, 24>& buffer, std::uint16_t flags, std::uint32_t crc,
                    std::uint16_t dosTime, const std::string& password) {
    if (password.empty()) return false;
    InitKeys(password);
    std::memcpy(buffer.data(), buffer.data() + 12, 12);
    DecryptBuffer(buffer.data(), 12);
    return EncryptionHeaderFits(buffer.data(), flags, crc, dosTime);
  }
  static bool Check(std::array<std::uint8_t, 24>& buffer, const FixtureEntry& e, const std::string& password) {
    return Check(buffer, e.Flags, e.Crc32, e.DosTime, password);
  }

  // The entry's data behind its encryption header, decrypted byte by byte.
  static std::string DecryptData(const Bytes& zip, const FixtureEntry& e) {
    std::string plain;
    // CompressedSize includes the 12 header bytes, so the data runs from 12 up to it.
    for (std::uint32_t i = 12; i < e.CompressedSize; ++i) {
      // The key byte is taken before the update, and the update takes the plain byte, not the
      // encrypted one. Changing either would spoil every byte after the first.
      const auto p = static_cast<std::uint8_t>(zip[e.DataOffset + i] ^ DecryptByte());
      UpdateKeys(p);
      plain += static_cast<char>(p);
    }
    return plain;
  }

  static Bytes* Encrypted;
};
Bytes* CryptTest::Encrypted;

TEST_F(CryptTest, KeysStartAtTheirInitialValues) {
  // An empty password mixes nothing in, so the three starting constants of the ZIP scheme remain
  // visible.
  InitKeys("");
  EXPECT_EQ(CryptKeys[0], 0x12345678u);
  EXPECT_EQ(CryptKeys[1], 0x23456789u);
  EXPECT_EQ(CryptKeys[2], 0x34567890u);
}

TEST_F(CryptTest, RightPasswordOpensTheStoredEntry) {
  const auto entries = ReadZipDirectory(*Encrypted);
  const FixtureEntry& e = FindEntry(entries, "stored.txt");
  ASSERT_EQ(e.Method, 0);
  ASSERT_TRUE(e.Flags & EntryEncrypted);
  auto buffer = HeaderBuffer(*Encrypted, e);
  ASSERT_TRUE(Check(buffer, e, "secret"));
  // The last header byte is the check value; this entry has bit 3 set, so it is the high byte of
  // the DOS time.
  EXPECT_EQ(buffer[11], e.DosTime >> 8);
  const std::string plain = DecryptData(*Encrypted, e);
  EXPECT_EQ(plain, StoredText);
}

TEST_F(CryptTest, BufferDecryptionEqualsByteSteps) {
  const auto entries = ReadZipDirectory(*Encrypted);
  const FixtureEntry& e = FindEntry(entries, "stored.txt");
  auto buffer = HeaderBuffer(*Encrypted, e);
  ASSERT_TRUE(Check(buffer, e, "secret"));
  // A copy, because DecryptBuffer works in place and the archive serves the other tests too.
  Bytes data(Encrypted->begin() + e.DataOffset + 12, Encrypted->begin() + e.DataOffset + e.CompressedSize);
  // In two pieces, as refills would decrypt them.
  DecryptBuffer(data.data(), 5);
  // Continues with the keys the first five bytes left; setting them up again here would garble the
  // rest.
  DecryptBuffer(data.data() + 5, static_cast<std::uint32_t>(data.size() - 5));
  EXPECT_EQ(std::string(data.begin(), data.end()), StoredText);
}

TEST_F(CryptTest, DeflatedEntryInflatesFromTheFileWithDecryption) {
  const auto entries = ReadZipDirectory(*Encrypted);
  const FixtureEntry& e = FindEntry(entries, "deflated.txt");
  ASSERT_EQ(e.Method, 8);
  auto buffer = HeaderBuffer(*Encrypted, e);
  ASSERT_TRUE(Check(buffer, e, "secret"));
  // InflateFromFile gets neither flags nor password, so the flags here and the keys left by Check
  // reach the decoder as shared state. Both must be set before the call.
  CurrentEntry.Flags = e.Flags;
  const InflateRun run = InflateFromFile(DataPath("encrypted.zip"), e.DataOffset + 12,
                                         e.CompressedSize - 12, e.UncompressedSize);
  EXPECT_EQ(std::string(run.Output.begin(), run.Output.end()), DeflatedText());
  EXPECT_EQ(run.Crc, e.Crc32);
}

TEST_F(CryptTest, WrongPasswordsAreRefused) {
  const auto entries = ReadZipDirectory(*Encrypted);
  const FixtureEntry& e = FindEntry(entries, "stored.txt");
  // Only one byte is compared, so about one wrong password in 256 would pass by chance. A new
  // entry in this list may have to be replaced for that reason alone.
  for (const char* wrong : {"Secret", "secret ", "secre", "x", "\xe9t\xe9"}) {
    auto buffer = HeaderBuffer(*Encrypted, e);
    EXPECT_FALSE(Check(buffer, e, wrong)) << wrong;
  }
}

TEST_F(CryptTest, EmptyPasswordTouchesNeitherBufferNorKeys) {
  const auto entries = ReadZipDirectory(*Encrypted);
  const FixtureEntry& e = FindEntry(entries, "stored.txt");
  auto buffer = HeaderBuffer(*Encrypted, e);
  // A filling other than zero makes any write to the first half visible, even one of zeros; the
  // keys 1, 2, 3 do the same for a key setup.
  std::memset(buffer.data(), 0xAA, 12);
  const auto before = buffer;
  CryptKeys[0] = 1;
  CryptKeys[1] = 2;
  CryptKeys[2] = 3;
  EXPECT_FALSE(Check(buffer, e, ""));
  EXPECT_EQ(buffer, before);
  EXPECT_EQ(CryptKeys[0], 1u);
  EXPECT_EQ(CryptKeys[1], 2u);
  EXPECT_EQ(CryptKeys[2], 3u);
}

TEST_F(CryptTest, WrongThenRightOnTheSameBufferIsAccepted) {
  const auto entries = ReadZipDirectory(*Encrypted);
  const FixtureEntry& e = FindEntry(entries, "stored.txt");
  auto buffer = HeaderBuffer(*Encrypted, e);
  const std::array<std::uint8_t, 12> encrypted = [&] {
    std::array<std::uint8_t, 12> half;
    std::memcpy(half.data(), buffer.data() + 12, 12);
    return half;
  }();
  // A refused password spoils the keys and the first half only. The next try starts the keys
  // afresh and decrypts the untouched second half again.
  EXPECT_FALSE(Check(buffer, e, "wrong"));
  EXPECT_EQ(0, std::memcmp(buffer.data() + 12, encrypted.data(), 12));
  ASSERT_TRUE(Check(buffer, e, "secret"));
  EXPECT_EQ(DecryptData(*Encrypted, e), StoredText);
}

// With bit 3 set only the DOS time's high byte counts, even beside a CRC in the record; without
// it only the CRC's. The fixture's entries have bit 3, and the two high bytes differ.
TEST_F(CryptTest, FlagBitThreeChoosesTheComparedValue) {
  const auto entries = ReadZipDirectory(*Encrypted);
  const FixtureEntry& e = FindEntry(entries, "stored.txt");
  ASSERT_TRUE(e.Flags & EntryHasDataDescriptor);
  const std::uint8_t check = static_cast<std::uint8_t>(e.DosTime >> 8);
  ASSERT_NE(check, e.Crc32 >> 24) << "the fixture cannot tell the two apart";
  const std::uint32_t crcWithCheck = (e.Crc32 & 0x00FFFFFF) | (std::uint32_t{check} << 24);
  struct Row {
    std::uint16_t Flags;
    std::uint32_t Crc;
    std::uint16_t DosTime;
    bool Accepted;
  };
  const Row rows[] = {
      {e.Flags, e.Crc32, e.DosTime, true},
      {e.Flags, crcWithCheck, static_cast<std::uint16_t>(e.DosTime ^ 0x0100), false},
      {e.Flags, 0, static_cast<std::uint16_t>(check << 8), true},
      {EntryEncrypted, e.Crc32, e.DosTime, false},
      {EntryEncrypted, crcWithCheck, 0, true},
  };
  for (const Row& r : rows) {
    auto buffer = HeaderBuffer(*Encrypted, e);
    EXPECT_EQ(Check(buffer, r.Flags, r.Crc, r.DosTime, "secret"), r.Accepted)
        << "flags " << r.Flags << " crc " << r.Crc << " time " << r.DosTime;
  }
}

TEST_F(CryptTest, EightBitPasswordCharactersEnterUnchanged) {
  const auto entries = ReadZipDirectory(*Encrypted);
  const FixtureEntry& e = FindEntry(entries, "latin1.txt");
  auto buffer = HeaderBuffer(*Encrypted, e);
  // In UTF-8 each accented letter takes two bytes, so five bytes would enter the keys instead of
  // three.
  EXPECT_FALSE(Check(buffer, e, "\xc3\xa9t\xc3\xa9")) << "the UTF-8 form must not match";
  ASSERT_TRUE(Check(buffer, e, Latin1Password));
  EXPECT_EQ(DecryptData(*Encrypted, e), "Mot de passe en Latin-1.\r\n");
}
}  // namespace
