// sfxpack create: stub + header block + zip.
#include <optional>

#include "byte_io.h"
#include "combined_file.h"
#include "commands.h"
#include "failure.h"
#include "header_block.h"
#include "options.h"
#include "record_sink.h"
#include "spanned_set.h"

namespace {
// The header string id of a flag such as --caption, or 0.
int HeaderStringFlag(const std::string& flag) {
  for (const auto& name : HeaderStringNames) {
    if (flag == std::string("--") + name.Name) return name.Id;
  }
  return 0;
}

// A size in bytes, with an optional k, M or G (1024, 1024², 1024³).
std::uint64_t ParseVolumeSize(const std::string& text) {
  std::string digits = text;
  std::uint64_t unit = 1;
  const std::string units = "kMG";
  if (!digits.empty() && units.find(digits.back()) != std::string::npos) {
    unit = std::uint64_t{1} << (10 * (units.find(digits.back()) + 1));
    digits.pop_back();
  }
  const std::uint64_t size = ParseNumber(digits, 0xFFFFFFFF, "--volume-size") * unit;
  if (size < VolumeSet::SmallestVolume || size > 0xFFFFFFFF) {
    throw UsageError("--volume-size " + text + " is outside " +
                     std::to_string(VolumeSet::SmallestVolume) +
                     " bytes to 4 GiB - 1 (a volume must hold at least a local header)");
  }
  return size;
}

ZipOffsets ParseOffsets(const std::string& text) {
  if (text == "keep") return ZipOffsets::Keep;
  if (text == "adjust") return ZipOffsets::Adjust;
  throw UsageError("--offsets takes keep or adjust, not '" + text + "'");
}
}  // namespace

void RunCreate(const Arguments& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> stubPath, zipPath, outPath;
  SfxHeader header{};
  StringEntries strings;
  ZipOffsets offsets = ZipOffsets::Keep;
  bool offsetsGiven = false;
  SpanSettings span;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--stub") stubPath = FlagValue(args, i);
    else if (flag == "--zip") zipPath = FlagValue(args, i);
    else if (flag == "-o") outPath = FlagValue(args, i);
    else if (const int id = HeaderStringFlag(flag)) strings[id] = FlagValue(args, i);
    else if (flag == "--option") header.Options |= OptionBit(FlagValue(args, i));
    else if (flag == "--options") {
      header.Options |= static_cast<std::uint16_t>(ParseNumber(FlagValue(args, i), 0xFFFF, flag));
    }
    else if (flag == "--compress-strings") header.Options |= OptionCompressedStrings;
    else if (flag == "--overwrite") header.OverwriteMode = ParseOverwriteMode(FlagValue(args, i));
    else if (flag == "--start-style") header.StartMessageStyle = ParseStartStyle(FlagValue(args, i));
    else if (flag == "--offsets") {
      offsets = ParseOffsets(FlagValue(args, i));
      offsetsGiven = true;
    }
    else if (flag == "--volume-size") span.VolumeSize = ParseVolumeSize(FlagValue(args, i));
    else if (flag == "--disks") span.Disks = true;
    else throw UsageError("create: unknown argument '" + flag + "'");
  }
  if (!stubPath || !zipPath || !outPath) throw UsageError("create needs --stub, --zip and -o");
  if (span.Disks && span.VolumeSize == 0) throw UsageError("--disks needs --volume-size");
  if (offsetsGiven && span.VolumeSize != 0) {
    throw UsageError("--offsets does not apply to a volume set: its offsets count from each volume");
  }
  if (span.Disks && span.VolumeSize == 0) throw UsageError("--disks needs --volume-size");
  if (offsetsGiven && span.VolumeSize != 0) {
    throw UsageError("--offsets does not apply to a volume set: its offsets count from each volume");
  }
  for (const auto& name : HeaderStringNames) {
    if (strings.contains(name.Id)) CheckStorableText(strings[name.Id], std::string("--") + name.Name);
  }
  const Bytes headerBlock = EncodeHeaderBlock(header, strings);
  Bytes combined = ReadFileBytes(*stubPath);
  ConcerningFile(*stubPath, [&] { CheckBareStub(combined); });
  const std::uint64_t zipStart = combined.size() + headerBlock.size();
  std::vector<std::string> warnings;
  Bytes zip = ReadFileBytes(*zipPath);
  if (span.VolumeSize != 0) {
    combined.insert(combined.end(), headerBlock.begin(), headerBlock.end());
    ConcerningFile(*zipPath, [&] { SplitZipIntoSet(combined, zip, *outPath, span, out); });
    return;
  }
  zip = ConcerningFile(*zipPath, [&] { return PlaceZip(std::move(zip), zipStart, offsets, warnings); });
  combined.insert(combined.end(), headerBlock.begin(), headerBlock.end());
  combined.insert(combined.end(), zip.begin(), zip.end());
  for (const std::string& warning : warnings) err << "sfxpack: warning: " << warning << "\n";
  WriteFileBytes(*outPath, combined);
}
