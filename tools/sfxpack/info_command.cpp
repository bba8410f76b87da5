// sfxpack info: what a combined file holds, as "key: value" lines or as JSON.
#include "pe/authenticode.h"
#include "base/byte_io.h"
#include "pe/combined_file.h"
#include "commands.h"
#include "inspect/entry_listing.h"
#include "base/failure.h"
#include "header/header_block.h"
#include "inspect/info_report.h"
#include "header/options.h"
#include "pe/product_identity.h"
#include "text/text_escape.h"

namespace {
// The header's fields and strings, and where the archive lies.
void GatherHeader(const CombinedFile& file, InfoReport& report) {
  const SfxHeader& header = file.Header;
  InfoFacts& facts = report.Facts;
  facts.push_back(NumberFact("header-size", header.HeaderSize));
  facts.push_back(BitsFact("options", header.Options, Hex16(header.Options), OptionNames(header.Options)));
  facts.push_back(NamedFact("overwrite", header.OverwriteMode, std::to_string(header.OverwriteMode),
                            OverwriteModeName(header.OverwriteMode)));
  facts.push_back(NamedFact("start-style", header.StartMessageStyle, Hex16(header.StartMessageStyle),
                            StartStyleNames(header.StartMessageStyle)));
  facts.push_back(YesNoFact("compressed-strings", header.Options & OptionCompressedStrings));
  facts.push_back(YesNoFact("licence", file.Licence.has_value()));
  if (file.Licence) {
    // The text form shows the first line, JSON the whole text.
    const std::string& text = *file.Licence;
    facts.push_back(NumberFact("licence-bytes", text.size()));
    facts.push_back({"licence-text", LineText(text.substr(0, text.find("\r\n"))), JsonString(text)});
  }
  for (const auto& name : HeaderStringNames) {
    const auto text = file.Strings.find(name.Id);
    facts.push_back(TextFact(name.Name, text == file.Strings.end() ? std::string() : text->second));
  }
  facts.push_back(NumberFact("archive-start", file.ArchiveStart));
  facts.push_back(NumberFact("archive-bytes", file.ArchiveBytes));
}

// The Authenticode signature: its state, and where it is and who made it when there is one.
void GatherSignature(const SignatureFacts& signature, InfoFacts& facts) {
  // Both arrays are indexed by the numeric value of SignatureState: their order must follow the
  // enum, and a new state needs an entry in each, or the index runs past the end.
  static const char* const States[] = {
      "unsigned", "covered (the archive comment covers the certificate table)",
      "not covered (the extractor refuses this file: sign it with sfxpack sign)"};
  // The short names go into the JSON form, where a program can compare them without the
  // explanation in brackets.
  static const char* const StateNames[] = {"unsigned", "covered", "not-covered"};
  const int state = static_cast<int>(signature.State);
  facts.push_back({"authenticode", States[state], JsonString(StateNames[state])});
  // For an unsigned file the table, signer and digest keys are left out rather than shown empty.
  if (signature.State == SignatureState::Unsigned) return;
  // An offset of 4096 and a size of 512 give "offset=4096 size=512" as text and an object with two
  // numbers in JSON, built by hand because no fact maker covers a pair.
  facts.push_back({"authenticode-table",
                   "offset=" + std::to_string(signature.TableOffset) +
                       " size=" + std::to_string(signature.TableSize),
                   "{\"offset\": " + std::to_string(signature.TableOffset) +
                       ", \"size\": " + std::to_string(signature.TableSize) + "}"});
  facts.push_back(TextFact("authenticode-signer", signature.Signer));
  facts.push_back(TextFact("authenticode-digest", signature.Digest));
}

// The version information (its fixed versions and each string) and the icon's images.
void GatherIdentity(const ProductIdentity& identity, InfoFacts& facts) {
  facts.push_back(YesNoFact("version-info", identity.Version.has_value()));
  if (identity.Version) {
    facts.push_back(TextFact("file-version", VersionText(identity.Version->FileVersion)));
    facts.push_back(TextFact("product-version", VersionText(identity.Version->ProductVersion)));
    for (const auto& [name, text] : identity.Version->Strings) facts.push_back(TextFact("version-" + name, text));
  }
  std::string text, json;
  for (const IconImage& image : identity.Icon) {
    const std::string size = std::to_string(image.Width) + "x" + std::to_string(image.Height);
    text += (text.empty() ? "" : ", ") + size + " " + std::to_string(image.BitCount) + "-bit" + (image.Png ? " PNG" : "");
    json += std::string(json.empty() ? "" : ", ") + "{\"width\": " + std::to_string(image.Width) +
            ", \"height\": " + std::to_string(image.Height) + ", \"bits\": " + std::to_string(image.BitCount) +
            ", \"png\": " + (image.Png ? "true" : "false") + "}";
  }
  facts.push_back({"icon", text.empty() ? "none" : text, "[" + json + "]"});
}

// Everything info reports; what was gathered before an InputError stays in the report.
void GatherInfo(const std::string& path, InfoReport& report) {
  const Bytes bytes = ReadFileBytes(path);
  const CombinedFile file = ConcerningFile(path, [&] { return ReadCombinedFile(bytes); });
  report.Facts.push_back(NumberFact("image-end", file.ImageEnd));
  report.Facts.push_back({"signature", Hex32(file.Header.Signature) + (file.SignatureOk ? " (ok)" : " (bad)"),
                          "{\"value\": " + std::to_string(file.Header.Signature) +
                              ", \"ok\": " + (file.SignatureOk ? "true" : "false") + "}"});
  if (!file.SignatureOk) throw InputError(path + ": no header block behind the stub image");
  GatherHeader(file, report);
  GatherSignature(ConcerningFile(path, [&] { return ReadSignatureFacts(bytes, file.ArchiveStart); }),
                  report.Facts);
  GatherIdentity(ConcerningFile(path, [&] { return ReadProductIdentity(bytes); }), report.Facts);
  GatherEntries(path, file, report);
}

}  // namespace

void RunInfo(const Arguments& args, std::ostream& out) {
  bool json = false;
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    // The switch may stand before or after the file and may be repeated. A file whose name begins
    // with "-" has to be given with a path, such as ./-name.
    if (arg == "--json") json = true;
    else if (arg.starts_with("-")) throw UsageError("info: unknown argument '" + arg + "'");
    else paths.push_back(arg);
  }
  if (paths.size() != 1) throw UsageError("info takes one FILE");
  // Declared outside the try block so that the handler can still print what GatherInfo collected.
  InfoReport report;
  try {
    GatherInfo(paths[0], report);
  } catch (const InputError&) {
    // The text form shows what it read up to the failure, as a reader of its lines expects.
    if (!json) PrintInfoText(report, out);
    // Rethrown for the caller to report. With --json nothing has been written by then, so a reader
    // does not mistake a partial object for a full one.
    throw;
  }
  if (json) PrintInfoJson(report, out);
  else PrintInfoText(report, out);
}
