// sfxpack info: what a combined file holds, one "key: value" line each.
#include "authenticode.h"
#include "byte_io.h"
#include "combined_file.h"
#include "commands.h"
#include "entry_listing.h"
#include "failure.h"
#include "header_block.h"
#include "options.h"
#include "text_escape.h"

namespace {
// The header's fields and strings, and where the archive lies.
void PrintHeader(const CombinedFile& file, std::ostream& out) {
  const SfxHeader& header = file.Header;
  out << "header-size: " << header.HeaderSize << "\n";
  out << "options: " << Hex16(header.Options) << " (" << OptionNames(header.Options) << ")\n";
  out << "overwrite: " << header.OverwriteMode << " (" << OverwriteModeName(header.OverwriteMode)
      << ")\n";
  out << "start-style: " << Hex16(header.StartMessageStyle) << " ("
      << StartStyleNames(header.StartMessageStyle) << ")\n";
  out << "compressed-strings: " << (header.Options & OptionCompressedStrings ? "yes" : "no")
      << "\n";
  for (const auto& name : HeaderStringNames) {
    const auto text = file.Strings.find(name.Id);
    out << name.Name << ": " << (text == file.Strings.end() ? "" : EscapeText(text->second))
        << "\n";
  }
  out << "archive-start: " << file.ArchiveStart << "\n";
  out << "archive-bytes: " << file.ArchiveBytes << "\n";
}

// The Authenticode signature: its state, and where it is and who made it when there is one.
void PrintSignature(const SignatureFacts& facts, std::ostream& out) {
  static const char* const States[] = {
      "unsigned", "covered (the archive comment covers the certificate table)",
      "not covered (the extractor refuses this file: sign it with sfxpack sign)"};
  out << "authenticode: " << States[static_cast<int>(facts.State)] << "\n";
  if (facts.State == SignatureState::Unsigned) return;
  out << "authenticode-table: offset=" << facts.TableOffset << " size=" << facts.TableSize << "\n";
  out << "authenticode-signer: " << facts.Signer << "\n";
  out << "authenticode-digest: " << facts.Digest << "\n";
}
}  // namespace

void RunInfo(const Arguments& args, std::ostream& out) {
  if (args.size() != 1 || args[0].starts_with("-")) throw UsageError("info takes one FILE");
  const std::string& path = args[0];
  const Bytes bytes = ReadFileBytes(path);
  const CombinedFile file = ConcerningFile(path, [&] { return ReadCombinedFile(bytes); });
  out << "image-end: " << file.ImageEnd << "\n";
  out << "signature: " << Hex32(file.Header.Signature) << (file.SignatureOk ? " (ok)" : " (bad)") << "\n";
  if (!file.SignatureOk) throw InputError(path + ": no header block behind the stub image");
  PrintHeader(file, out);
  PrintSignature(ConcerningFile(path, [&] { return ReadSignatureFacts(bytes, file.ArchiveStart); }), out);
  PrintEntries(path, file, out);
}
