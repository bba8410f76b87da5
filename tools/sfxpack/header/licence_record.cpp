/*
 * Turns a licence text file into the stored record and reads such a record back. ReadLicenceFile
 * brings the text into its stored form and checks it; EncodeLicenceRecord packs what it is given
 * without further checks, so the text should come from there. ReadLicenceRecord also reports the
 * record's size, which tells where the data behind it starts.
 */
#include "header/licence_record.h"

#include "base/failure.h"
#include "header/header_block.h"
#include "startup/licence.h"
#include "text/utf8_text.h"
#include "zip/deflate.h"

namespace {
constexpr std::size_t RecordHeadSize = 12;  // C, U and the CRC-32
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR directly followed by LF is one line end, so the LF is skipped; LF followed by CR counts
    // as two. "a\rb\nc\r\n" becomes three lines, each closed by CR LF.
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
}  // namespace

std::string ReadLicenceFile(const std::string& path) {
  // A larger file is not read whole: with CR LF line ends it would not become smaller, and a
  // byte-order mark takes 3 bytes.
  const Bytes bytes = ReadFilePrefix(path, LicenceLimit + 4);
  return ConcerningFile(path, [&] {
    const auto tooLarge = [] {
      return InputError("the licence comes to more than 1 MiB (" + std::to_string(LicenceLimit) +
                        " bytes with CR LF line ends), the most the extractor shows");
    };
    // Up to 1,048,579 bytes can still fit, if 3 of them are a byte-order mark. The prefix read is
    // one byte longer, and that byte shows that the file is too large.
    if (bytes.size() > LicenceLimit + 3) throw tooLarge();
    std::string text(bytes.begin(), bytes.end());
    if (text.starts_with(ByteOrderMark)) text.erase(0, 3);
    if (!IsUtf8(text)) throw InputError("the licence is not UTF-8 text");
    if (text.find('\0') != std::string::npos) throw InputError("the licence holds a NUL byte");
    text = WithCrLf(text);
    // Checked again because the conversion can lengthen the text: a file of 600,000 bare LFs
    // passes the first check but comes to 1,200,000 bytes.
    if (text.size() > LicenceLimit) throw tooLarge();
    return text;
  });
}

Bytes EncodeLicenceRecord(const std::string& text) {
  const Bytes plain(text.begin(), text.end());
  return DeflatedRecord(plain, RawDeflate(plain), 4);
}

std::string ReadLicenceRecord(const Bytes& file, std::size_t at, std::size_t& size) {
  if (at > file.size() || file.size() - at < RecordHeadSize) {
    throw InputError("file ends inside the licence record's sizes");
  }
  const std::uint32_t compressed = Get32(file, at), uncompressed = Get32(file, at + 4);
  // Checked before unpacking, so that a damaged size is refused before RawInflate is asked for
  // that much output.
  if (uncompressed > LicenceLimit) {
    throw InputError("licence of " + std::to_string(uncompressed) + " bytes is above the extractor's 1 MiB");
  }
  const Bytes text = RawInflate(file, at + RecordHeadSize, compressed, uncompressed);
  if (ZipCrc(text) != Get32(file, at + 8)) throw InputError("CRC-32 of the licence does not match");
  // Set only once the text has passed its checks; after an exception the caller's value is
  // unchanged.
  size = RecordHeadSize + compressed;
  return std::string(text.begin(), text.end());
}
