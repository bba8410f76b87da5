// Fuzzes what sfxpack sign reads of a combined file: its certificate table and the archive
// comment that covers it. Input: a byte that sets the size of the table the fuzzer's signer
// writes (8 bytes per step, at least 16), then the combined file, signed or not. The file is
// taken back to its unsigned form, its signature's facts are read, and it is signed through the
// rounds with a signer that appends a table of that size. Refusals are InputErrors. Besides the
// sanitizers' checks it asserts that the unsigned form has no table, that the signed file's table
// is covered and of the signer's size, and that signing the signed file again gives it back.

#include "base/failure.h"
#include "fuzz_support.h"
#include "pe/authenticode.h"
#include "pe/combined_file.h"
#include "pe/covered_signing.h"
#include "pe/pe_image.h"

namespace {
constexpr std::uint16_t Revision2 = 0x0200, PkcsSignedData = 2;

// A signer that appends a WIN_CERTIFICATE of tableSize bytes (the rest zeros) where Windows'
// signers put it, and sets the Certificate Table entry and the checksum.
SignRound Signer(std::uint32_t tableSize) {
  return [tableSize](const Bytes& file) {
    Bytes signedFile = file;
    const CertificateTable table = CertificateTableOf(signedFile);
    Check(table.HasEntry, "the file to sign has a Certificate Table entry");
    Set32(signedFile, table.EntryField, static_cast<std::uint32_t>(file.size()));
    Set32(signedFile, table.EntryField + 4, tableSize);
    Append32(signedFile, tableSize);
    Append16(signedFile, Revision2);
    Append16(signedFile, PkcsSignedData);
    signedFile.resize(file.size() + tableSize);
    UpdateCheckSum(signedFile);
    return signedFile;
  };
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint32_t tableSize = 16 + 8u * data[0];
  const Bytes file(data + 1, data + size);
  Bytes unsignedFile;
  SignedFile signedFile;
  try {
    unsignedFile = UnsignedCombinedFile(file);
    ReadSignatureFacts(file, ReadCombinedFile(file).ArchiveStart);
    if (!CertificateTableOf(unsignedFile).HasEntry) return 0;
    signedFile = SignCovered(file, Signer(tableSize));
  } catch (const InputError&) {
    return 0;
  }
  Check(CertificateTableOf(unsignedFile).Size == 0, "the unsigned form has no certificate table");
  Check(signedFile.TableSize == tableSize, "the signed file has the signer's table");
  const SignatureFacts facts = ReadSignatureFacts(signedFile.Data, ReadCombinedFile(signedFile.Data).ArchiveStart);
  Check(facts.State == SignatureState::Covered, "the archive comment covers the table");
  Check(SignCovered(signedFile.Data, Signer(tableSize)).Data == signedFile.Data, "signing a signed file gives it back");
  return 0;
}
