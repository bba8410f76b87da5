// The certificate table holds one WIN_CERTIFICATE: u32 length, u16 revision, u16 type (2: PKCS#7
// SignedData), then the DER of a ContentInfo whose SignedData holds the certificates and one
// SignerInfo. The SignerInfo names its certificate by issuer and serial number, and its digest
// algorithm. Only that much is read here, without checking any signature: the table is outside
// input, and every read stays inside the element that holds it.
#include "pe/authenticode.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pe/pe_image.h"
#include "zip/zip_layout.h"

namespace {
constexpr std::size_t WinCertificateHead = 8, EndRecordSize = 22;
constexpr std::uint8_t Sequence = 0x30, Set = 0x31, ObjectId = 0x06, Integer = 0x02;
constexpr std::uint8_t ContextZero = 0xA0;

// One DER element: its tag, and where its whole encoding and its content lie.
struct Element {
  std::uint8_t Tag = 0;
  std::size_t Start = 0, Content = 0, End = 0;
};

// The element at the position, which must end by limit; none when it does not.
std::optional<Element> ElementAt(const Bytes& bytes, std::size_t at, std::size_t limit) {
  if (at + 2 > limit) return std::nullopt;
  Element element{bytes[at], at, at + 2, 0};
  std::size_t length = bytes[at + 1];
  if (length & 0x80) {
    const std::size_t width = length & 0x7F;
    if (width == 0 || width > 4 || element.Content + width > limit) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < width; ++i) length = length << 8 | bytes[element.Content + i];
    element.Content += width;
  }
  if (length > limit - element.Content) return std::nullopt;
  element.End = element.Content + length;
  return element;
}

// The elements inside a constructed element.
std::vector<Element> Children(const Bytes& bytes, const Element& parent) {
  std::vector<Element> children;
  for (std::size_t at = parent.Content; at < parent.End;) {
    const auto child = ElementAt(bytes, at, parent.End);
    if (!child) return {};
    children.push_back(*child);
    at = child->End;
  }
  return children;
}

// The child of that index and tag, or none.
std::optional<Element> Child(const Bytes& bytes, const std::optional<Element>& parent, std::size_t index,
                             std::uint8_t tag) {
  if (!parent) return std::nullopt;
  const std::vector<Element> children = Children(bytes, *parent);
  if (index >= children.size() || children[index].Tag != tag) return std::nullopt;
  return children[index];
}

// Whether the two elements are the same bytes.
bool SameBytes(const Bytes& bytes, const Element& a, const Element& b) {
  return a.End - a.Start == b.End - b.Start &&
         std::equal(bytes.begin() + a.Start, bytes.begin() + a.End, bytes.begin() + b.Start);
}

// An object identifier in dotted form.
std::string DottedOid(const Bytes& bytes, const Element& oid) {
  std::string text;
  std::uint64_t value = 0;
  for (std::size_t at = oid.Content; at < oid.End; ++at) {
    value = value << 7 | (bytes[at] & 0x7F);
    if (bytes[at] & 0x80) continue;
    if (text.empty()) {
      const std::uint64_t first = value < 80 ? value / 40 : 2;
      text = std::to_string(first) + "." + std::to_string(value - first * 40);
    } else {
      text += '.';
      text += std::to_string(value);
    }
    value = 0;
  }
  return text;
}

std::string DigestName(const std::string& oid) {
  static const std::pair<const char*, const char*> Names[] = {
      {"2.16.840.1.101.3.4.2.1", "sha256"}, {"2.16.840.1.101.3.4.2.2", "sha384"},
      {"2.16.840.1.101.3.4.2.3", "sha512"}, {"1.3.14.3.2.26", "sha1"}, {"1.2.840.113549.2.5", "md5"}};
  for (const auto& [dotted, name] : Names) {
    if (oid == dotted) return name;
  }
  return oid;
}

std::string AttributeName(const std::string& oid) {
  static const std::pair<const char*, const char*> Names[] = {
      {"2.5.4.3", "CN"}, {"2.5.4.10", "O"}, {"2.5.4.11", "OU"}, {"2.5.4.6", "C"}, {"2.5.4.7", "L"},
      {"2.5.4.8", "ST"}, {"1.2.840.113549.1.9.1", "emailAddress"}};
  for (const auto& [dotted, name] : Names) {
    if (oid == dotted) return name;
  }
  return oid;
}

// A Name as "CN=..., O=...", its parts in their order, their texts as they are.
std::string NameText(const Bytes& bytes, const Element& name) {
  std::string text;
  for (const Element& part : Children(bytes, name)) {
    for (const Element& attribute : Children(bytes, part)) {
      const std::vector<Element> fields = Children(bytes, attribute);
      if (fields.size() != 2 || fields[0].Tag != ObjectId) continue;
      const std::string value(bytes.begin() + fields[1].Content, bytes.begin() + fields[1].End);
      text += (text.empty() ? "" : ", ") + AttributeName(DottedOid(bytes, fields[0])) + "=" + value;
    }
  }
  return text;
}

// The subject of the certificate among the SignedData's whose issuer and serial number the
// SignerInfo names, or "".
std::string SignerSubject(const Bytes& bytes, const std::vector<Element>& signedData, const Element& issuerAndSerial) {
  const auto issuer = Child(bytes, issuerAndSerial, 0, Sequence), serial = Child(bytes, issuerAndSerial, 1, Integer);
  if (!issuer || !serial) return {};
  for (const Element& set : signedData) {
    if (set.Tag != ContextZero) continue;
    for (const Element& certificate : Children(bytes, set)) {
      const auto tbs = Child(bytes, certificate, 0, Sequence);
      if (!tbs) continue;
      std::vector<Element> fields = Children(bytes, *tbs);
      if (!fields.empty() && fields[0].Tag == ContextZero) fields.erase(fields.begin());  // version
      if (fields.size() >= 5 && SameBytes(bytes, fields[0], *serial) && SameBytes(bytes, fields[2], *issuer)) {
        return NameText(bytes, fields[4]);
      }
    }
  }
  return {};
}

// The signer's subject and digest from the table's PKCS#7 SignedData.
void ReadSigner(const Bytes& bytes, std::size_t start, std::size_t end, SignatureFacts& facts) {
  const auto contentInfo = ElementAt(bytes, start, end);
  const auto signedData = Child(bytes, Child(bytes, contentInfo, 1, ContextZero), 0, Sequence);
  if (!signedData) return;
  const std::vector<Element> parts = Children(bytes, *signedData);
  if (parts.empty() || parts.back().Tag != Set) return;
  const auto signerInfo = Child(bytes, parts.back(), 0, Sequence);
  const auto issuerAndSerial = Child(bytes, signerInfo, 1, Sequence);
  const auto digest = Child(bytes, Child(bytes, signerInfo, 2, Sequence), 0, ObjectId);
  if (digest) facts.Digest = DigestName(DottedOid(bytes, *digest));
  if (issuerAndSerial) facts.Signer = SignerSubject(bytes, parts, *issuerAndSerial);
}
}  // namespace

SignatureFacts ReadSignatureFacts(const Bytes& file, std::uint64_t archiveStart) {
  const CertificateTable table = CertificateTableOf(file);
  SignatureFacts facts;
  if (table.Size == 0) return facts;
  facts.TableOffset = table.Offset;
  facts.TableSize = table.Size;
  const auto record = FindEndRecordEndingAt(file, file.size());
  const bool covered = std::uint64_t{table.Offset} + table.Size == file.size() && record &&
                       *record >= archiveStart && *record + EndRecordSize <= table.Offset;
  facts.State = covered ? SignatureState::Covered : SignatureState::NotCovered;
  if (table.Size > WinCertificateHead && std::uint64_t{table.Offset} + table.Size <= file.size()) {
    const std::size_t end = table.Offset + std::min<std::size_t>(table.Size, Get32(file, table.Offset));
    ReadSigner(file, table.Offset + WinCertificateHead, end, facts);
  }
  return facts;
}
