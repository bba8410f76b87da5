#include "pe/covered_signing.h"

#include <algorithm>

#include "pe/combined_file.h"
#include "base/failure.h"
#include "pe/pe_image.h"
#include "zip/zip_layout.h"

namespace {
constexpr std::size_t EndRecordSize = 22, CommentLengthField = 20;
constexpr std::uint32_t LongestComment = 0xFFFF;
constexpr std::size_t TableAlignment = 8;

// The end record the extractor finds when the file ends at end, lying behind the header block.
std::optional<std::size_t> ExtractorEndRecord(const Bytes& file, std::uint64_t archiveStart, std::size_t end) {
  const auto at = FindEndRecordEndingAt(file, end);
  if (at && *at >= archiveStart) return at;
  return std::nullopt;
}

// Where the archive starts; InputError unless the bytes are a combined file of the stub.
std::uint64_t ArchiveStartOf(const Bytes& file) {
  const CombinedFile combined = [&] {
    try {
      return ReadCombinedFile(file);
    } catch (const InputError& error) {
      throw InputError(std::string("not a combined file of the stub: ") + error.what());
    }
  }();
  if (!combined.SignatureOk) throw InputError("not a combined file of the stub: no header block behind its image");
  return combined.ArchiveStart;
}

// The first byte where the signer's output differs from its input, other than the PE CheckSum
// and the Certificate Table entry, or none.
std::optional<std::size_t> ChangedByte(const Bytes& before, const Bytes& after, const CertificateTable& table) {
  for (std::size_t at = 0; at < before.size(); ++at) {
    if (before[at] == after[at]) continue;
    const bool checkSum = at - table.CheckSumField < 4, entry = at - table.EntryField < 8;
    if (!checkSum && !entry) return at;
  }
  return std::nullopt;
}

// The size of the certificate table the round appended; InputError unless the output is the
// input with only the PE CheckSum and the Certificate Table entry changed and the table appended
// directly behind it.
std::uint32_t AppendedTableSize(const Bytes& before, const Bytes& after) {
  if (after.size() <= before.size()) throw InputError("the signer wrote no certificate table behind the file");
  const CertificateTable table = CertificateTableOf(after);
  if (!table.HasEntry) throw InputError("the signed file has no Certificate Table entry in its data directory");
  if (table.Offset != before.size() || std::uint64_t{table.Offset} + table.Size != after.size()) {
    throw InputError("the signer put its certificate table at " + std::to_string(table.Offset) + " (" +
                     std::to_string(table.Size) + " bytes) instead of directly behind the " +
                     std::to_string(before.size()) + " bytes of the file");
  }
  if (const auto at = ChangedByte(before, after, table)) {
    throw InputError("the signer changed the byte at offset " + std::to_string(*at) +
                     " inside the signed range; only the PE CheckSum and the certificate table "
                     "entry may change");
  }
  return table.Size;
}
}  // namespace

Bytes UnsignedCombinedFile(Bytes file) {
  const std::uint64_t archiveStart = ArchiveStartOf(file);
  const CertificateTable table = CertificateTableOf(file);
  if (table.Size == 0) return file;
  if (std::uint64_t{table.Offset} + table.Size != file.size()) {
    throw InputError("the file goes on behind its certificate table");
  }
  // A covering end record ends where the table ends; an uncovered one ends in front of it.
  std::optional<std::size_t> record = ExtractorEndRecord(file, archiveStart, file.size());
  if (record && *record + EndRecordSize > table.Offset) record.reset();
  for (std::size_t padding = 0; !record && padding < TableAlignment && padding <= table.Offset; ++padding) {
    const auto zeros = file.begin() + (table.Offset - padding);
    if (std::any_of(zeros, file.begin() + table.Offset, [](std::uint8_t b) { return b != 0; })) break;
    record = ExtractorEndRecord(file, archiveStart, table.Offset - padding);
  }
  if (!record) throw InputError("no zip end record in front of the certificate table");
  file.resize(table.Offset);
  Set16(file, *record + CommentLengthField, static_cast<std::uint16_t>(file.size() - *record - EndRecordSize));
  Set64(file, table.EntryField, 0);
  return file;
}

SignedFile SignCovered(Bytes file, const SignRound& sign) {
  file = UnsignedCombinedFile(std::move(file));
  const auto record = ExtractorEndRecord(file, ArchiveStartOf(file), file.size());
  if (!record) {
    throw InputError("no zip end record at the end of the file, where the extractor looks for it");
  }
  file.resize(AlignUp(file.size(), TableAlignment), 0);
  const std::uint32_t comment = static_cast<std::uint32_t>(file.size() - *record - EndRecordSize);
  SignedFile result;
  std::uint32_t tableSize = 0;
  while (result.Rounds < MostSigningRounds) {
    if (comment + std::uint64_t{tableSize} > LongestComment) {
      throw InputError("the archive comment with the certificate table would take " +
                       std::to_string(comment + std::uint64_t{tableSize}) +
                       " bytes, more than the 65,535 of a zip end record (and of the extractor's "
                       "search)");
    }
    Set16(file, *record + CommentLengthField, static_cast<std::uint16_t>(comment + tableSize));
    result.Data = sign(file);
    ++result.Rounds;
    const std::uint32_t appended = AppendedTableSize(file, result.Data);
    if (appended == tableSize) {
      result.TableSize = tableSize;
      return result;
    }
    tableSize = appended;
  }
  throw InputError("the certificate table's size does not settle: " + std::to_string(tableSize) +
                   " bytes after " + std::to_string(MostSigningRounds) + " signing rounds");
}
