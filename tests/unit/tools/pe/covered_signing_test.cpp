// Signing rounds with signers made here: the comment covers the table however many rounds its
// size takes to settle, what a signer must not do is refused, an old signature (covered or not)
// comes off again, and the signature facts survive any table bytes.
#include <gtest/gtest.h>

#include <vector>

#include "pe/authenticode.h"
#include "pe/combined_file.h"
#include "pe/covered_signing.h"
#include "base/failure.h"
#include "pe/pe_image.h"
#include "tools/sfxpack_fixture.h"
#include "zip/zip_layout.h"

namespace {
constexpr std::size_t OptionalHeader = 0x40 + 24;

class CoveredSigning : public SfxpackTest {
 protected:
  // A combined file of the minimal stub, with the sixteen directory entries of a linked image.
  Bytes CombinedFileBytes() {
    Bytes stub = ReadFileBytes(MakeStub());
    Set32(stub, OptionalHeader + 92, 16);
    const std::string out = PathOf("plain.exe");
    EXPECT_EQ(RunTool({"create", "--stub", WriteFile("stub.exe", stub), MakeZip(), "-o", out}).ExitCode, 0);
    return ReadFileBytes(out);
  }
};

// A signer that appends tables of the given sizes, one per round (the last one again after the
// list), changes the CheckSum as a signer does, and counts its rounds.
struct TableSigner {
  std::vector<std::uint32_t> Sizes;
  unsigned Rounds = 0;

  Bytes operator()(const Bytes& file) {
    Bytes signedFile = file;
    const std::uint32_t size = Sizes[std::min<std::size_t>(Rounds++, Sizes.size() - 1)];
    Set32(signedFile, OptionalHeader + 64, 0x12345678 + Rounds);
    Set32(signedFile, OptionalHeader + 128, static_cast<std::uint32_t>(file.size()));
    Set32(signedFile, OptionalHeader + 132, size);
    signedFile.resize(file.size() + size, 0xA5);
    return signedFile;
  }
};

// The comment of the extractor's end record ends at the end of the file, and the table lies
// inside it.
void ExpectCovered(const Bytes& file) {
  const auto record = FindEndRecordEndingAt(file, file.size());
  ASSERT_TRUE(record.has_value());
  const CertificateTable table = CertificateTableOf(file);
  EXPECT_LE(*record + 22, table.Offset);
  EXPECT_EQ(table.Offset % 8, 0u);
  EXPECT_EQ(table.Offset + table.Size, file.size());
  EXPECT_EQ(ReadSignatureFacts(file, ReadCombinedFile(file).ArchiveStart).State, SignatureState::Covered);
}

TEST_F(CoveredSigning, CommentCoversTheTableWhateverRoundItSettlesIn) {
  const Bytes plain = CombinedFileBytes();
  struct Case {
    std::vector<std::uint32_t> Sizes;
    unsigned Rounds;
    const char* Shows;
  } cases[] = {
      {{1600}, 2, "a signer of one size: the second round confirms the first"},
      {{1600, 1608}, 3, "a time-stamp answer a few bytes longer in the second round"},
      {{1600, 1608, 1600}, 4, "a size that goes back: set again"},
  };
  for (const Case& row : cases) {
    TableSigner signer{row.Sizes};
    const SignedFile result = SignCovered(plain, std::ref(signer));
    EXPECT_EQ(result.Rounds, row.Rounds) << row.Shows;
    EXPECT_EQ(result.TableSize, row.Sizes.back()) << row.Shows;
    ExpectCovered(result.Data);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 0x80, result.Data.begin())) << row.Shows;
  }
}

TEST_F(CoveredSigning, SignedFileSignedAgainIsSignedOnceAndUnsignedGivesThePaddedFile) {
  const Bytes plain = CombinedFileBytes();
  TableSigner first{{1600}}, second{{2400}}, third{{1600}};
  const SignedFile once = SignCovered(plain, std::ref(first));
  const SignedFile again = SignCovered(SignCovered(once.Data, std::ref(second)).Data, std::ref(third));
  EXPECT_EQ(again.Data.size(), once.Data.size());
  const Bytes unsignedFile = UnsignedCombinedFile(once.Data);
  EXPECT_EQ(unsignedFile.size(), (plain.size() + 7) / 8 * 8);
  EXPECT_EQ(CertificateTableOf(unsignedFile).Size, 0u);
  EXPECT_EQ(FindEndRecordEndingAt(unsignedFile, unsignedFile.size()), FindEndRecordEndingAt(plain, plain.size()));
}

TEST_F(CoveredSigning, UncoveredTableBehindPaddingComesOff) {
  Bytes file = CombinedFileBytes();
  const std::size_t zipEnd = file.size();
  file.resize(zipEnd + 3, 0);  // a plain signer's padding to 8 bytes
  Set32(file, OptionalHeader + 128, static_cast<std::uint32_t>(file.size()));
  Set32(file, OptionalHeader + 132, 16);
  file.resize(file.size() + 16, 0xA5);
  EXPECT_EQ(ReadSignatureFacts(file, ReadCombinedFile(file).ArchiveStart).State, SignatureState::NotCovered);
  const Bytes unsignedFile = UnsignedCombinedFile(file);
  EXPECT_EQ(unsignedFile.size(), zipEnd + 3);
  EXPECT_TRUE(FindEndRecordEndingAt(unsignedFile, unsignedFile.size()).has_value());
}

TEST_F(CoveredSigning, WhatASignerMustNotDoIsRefused) {
  const Bytes plain = CombinedFileBytes();
  struct Case {
    SignRound Signer;
    const char* Error;
  } cases[] = {
      {[](const Bytes& file) { return file; }, "wrote no certificate table"},
      {[](const Bytes& file) {
         Bytes signedFile = TableSigner{{64}}(file);
         signedFile[0x300] ^= 1;
         return signedFile;
       },
       "changed the byte at offset 768"},
      {[](const Bytes& file) {
         Bytes signedFile = TableSigner{{64}}(file);
         Set32(signedFile, OptionalHeader + 128, static_cast<std::uint32_t>(file.size() - 8));
         return signedFile;
       },
       "instead of directly behind"},
      {[counter = std::make_shared<std::uint32_t>(0)](const Bytes& file) {
         return TableSigner{{*counter += 8}}(file);
       },
       "does not settle: 40 bytes after 5 signing rounds"},
      {[](const Bytes& file) { return TableSigner{{0x10000}}(file); }, "more than the 65,535"},
  };
  for (const Case& row : cases) {
    try {
      SignCovered(plain, row.Signer);
      ADD_FAILURE() << "not refused: " << row.Error;
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(row.Error), std::string::npos) << error.what();
    }
  }
}

TEST_F(CoveredSigning, SignatureFactsOfAnyTableBytes) {
  const Bytes plain = CombinedFileBytes();
  // Tables that are no PKCS#7 at all, or whose DER lengths run past the table.
  const std::vector<Bytes> tables = {
      Bytes(16, 0xFF),
      {24, 0, 0, 0, 0, 2, 2, 0, 0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
      {16, 0, 0, 0, 0, 2, 2, 0, 0x30, 0x06, 0x06, 0x01, 0x2A, 0xA0, 0x7F, 0},
      {0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0, 0x30, 0x02, 0x31, 0x00, 0, 0, 0, 0},
  };
  for (const Bytes& table : tables) {
    const SignedFile result = SignCovered(plain, [&](const Bytes& file) {
      Bytes signedFile = TableSigner{{static_cast<std::uint32_t>(table.size())}}(file);
      std::copy(table.begin(), table.end(), signedFile.end() - static_cast<std::ptrdiff_t>(table.size()));
      return signedFile;
    });
    const SignatureFacts facts = ReadSignatureFacts(result.Data, ReadCombinedFile(result.Data).ArchiveStart);
    EXPECT_EQ(facts.State, SignatureState::Covered);
    EXPECT_EQ(facts.Signer, "");
  }
}
}  // namespace
