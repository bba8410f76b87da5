/*
 * Writes and reads the header block: 12 fixed bytes, then the string block, plain or deflated.
 * EncodeHeaderBlock settles the options first, since they choose the stored form, then measures
 * the block and appends the licence record behind it. Reading takes two steps: ReadSfxHeader
 * fetches the fixed fields, and ReadHeaderStrings uses them to find and decode the strings at the
 * same offset.
 */
#include "header/header_block.h"

#include "header/licence_record.h"
#include "zip/deflate.h"
#include "base/failure.h"

namespace {
constexpr std::size_t CompressedPrefixSize = 8;  // C, U and the CRC-32
constexpr std::size_t LargestHeaderSize = 0xFFFF;

// The string block in its stored form.
Bytes StoredStringBlock(const Bytes& block, bool compressed) {
  if (!compressed) return block;
  // Both sizes are stored as u16, and DeflatedRecord casts without checking, so the limits have to
  // be enforced before it is called.
  if (block.size() > 0xFFFF) {
    throw InputError("string block of " + std::to_string(block.size()) +
                     " bytes does not fit the 16-bit uncompressed size");
  }
  const Bytes packed = RawDeflate(block);
  if (packed.size() > 0xFFFF) throw InputError("compressed string block does not fit 16 bits");
  return DeflatedRecord(block, packed, 2);
}
}  // namespace

// The head takes 8 bytes with sizeBytes 2 (2 + 2 + 4) and 12 with sizeBytes 4 (4 + 4 + 4). The
// readers skip fixed prefixes of just these lengths, so a change here must be made there too. The
// CRC-32 covers the unpacked data.
Bytes DeflatedRecord(const Bytes& data, const Bytes& packed, unsigned sizeBytes) {
  Bytes record;
  const auto appendSize = [&](std::size_t size) {
    if (sizeBytes == 2)
      Append16(record, static_cast<std::uint16_t>(size));
    else
      Append32(record, static_cast<std::uint32_t>(size));
  };
  appendSize(packed.size());
  appendSize(data.size());
  Append32(record, ZipCrc(data));
  record.insert(record.end(), packed.begin(), packed.end());
  return record;
}

Bytes EncodeHeaderBlock(SfxHeader header, const StringEntries& strings,
                        const std::optional<std::string>& licence) {
  // The licence argument alone decides the bit: whatever the caller passed is cleared first, so
  // the option cannot disagree with the bytes that follow.
  header.Options = static_cast<std::uint16_t>((header.Options & ~OptionLicence) |
                                              (licence ? OptionLicence : 0));
  const Bytes stored =
      StoredStringBlock(EncodeStringBlock(strings), header.Options & OptionCompressedStrings);
  // The licence is not counted: a stored string block of 100 bytes gives HeaderSize 112, and a
  // licence record then starts at offset 112 of the block. The 16-bit limit thus does not restrict
  // the licence.
  const std::size_t size = sizeof(SfxHeader) + stored.size();
  if (size > LargestHeaderSize) {
    throw InputError("header block of " + std::to_string(size) +
                     " bytes is too large; HeaderSize holds at most 65535");
  }
  header.Signature = SfxSignature;
  header.HeaderSize = static_cast<std::uint16_t>(size);
  Bytes block(sizeof(SfxHeader));
  // The fields are written one by one at their stored offsets, which must match those in
  // ReadSfxHeader.
  Set32(block, 0, header.Signature);
  Set16(block, 4, header.HeaderSize);
  Set16(block, 6, header.Options);
  Set16(block, 8, header.OverwriteMode);
  Set16(block, 10, header.StartMessageStyle);
  block.insert(block.end(), stored.begin(), stored.end());
  if (licence) {
    const Bytes record = EncodeLicenceRecord(*licence);
    block.insert(block.end(), record.begin(), record.end());
  }
  return block;
}

SfxHeader ReadSfxHeader(const Bytes& file, std::size_t at) {
  // The first test keeps the subtraction in the second from wrapping around for an offset past the
  // end. The signature is returned as read, not compared.
  if (at > file.size() || file.size() - at < sizeof(SfxHeader)) {
    throw InputError("file ends before the 12 header bytes at offset " + std::to_string(at));
  }
  SfxHeader header;
  header.Signature = Get32(file, at);
  header.HeaderSize = Get16(file, at + 4);
  header.Options = Get16(file, at + 6);
  header.OverwriteMode = Get16(file, at + 8);
  header.StartMessageStyle = Get16(file, at + 10);
  return header;
}

StringEntries ReadHeaderStrings(const Bytes& file, std::size_t at, const SfxHeader& header) {
  if (header.HeaderSize < sizeof(SfxHeader)) {
    throw InputError("HeaderSize " + std::to_string(header.HeaderSize) + " is below 12");
  }
  // The offset must not lie past the end of the file, or this unsigned subtraction wraps; an
  // offset that ReadSfxHeader accepted for the same file fulfils this.
  if (file.size() - at < header.HeaderSize) {
    throw InputError("file ends inside the header block");
  }
  const std::size_t blockStart = at + sizeof(SfxHeader);
  // Cannot go below 0 after the check above; HeaderSize 12 gives an empty string block.
  const std::size_t storedSize = header.HeaderSize - sizeof(SfxHeader);
  if (!(header.Options & OptionCompressedStrings)) {
    return DecodeStringBlock(Bytes(file.begin() + static_cast<std::ptrdiff_t>(blockStart),
                                   file.begin() + static_cast<std::ptrdiff_t>(blockStart + storedSize)));
  }
  if (storedSize < CompressedPrefixSize) {
    throw InputError("header block too short for the compressed string block's sizes");
  }
  const std::uint16_t compressed = Get16(file, blockStart);
  const std::uint16_t uncompressed = Get16(file, blockStart + 2);
  const std::uint32_t crc = Get32(file, blockStart + 4);
  // C is held against everything behind the 12 header bytes, the 8-byte prefix included: with
  // HeaderSize 32 the limit is 20, though only 12 bytes lie behind the prefix.
  if (compressed > storedSize) {
    throw InputError("compressed size " + std::to_string(compressed) + " exceeds HeaderSize - 12 (" +
                     std::to_string(storedSize) + ")");
  }
  // Like the extractor, take C bytes from behind the sizes even where C reaches beyond the block.
  const Bytes block = RawInflate(file, blockStart + CompressedPrefixSize, compressed, uncompressed);
  if (ZipCrc(block) != crc) throw InputError("CRC-32 of the compressed string block does not match");
  return DecodeStringBlock(block);
}
