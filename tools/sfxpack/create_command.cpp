// sfxpack create: stub + header block + zip.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <thread>

#include "archive_builder.h"
#include "password.h"
#include "pending_file.h"

#include "byte_io.h"
#include "combined_file.h"
#include "commands.h"
#include "failure.h"
#include "header_block.h"
#include "options.h"
#include "record_sink.h"
#include "spanned_set.h"

namespace {
constexpr const char* StubName = "FWSFX19.exe";
constexpr const char* InternationalStubName = "FWSFX19_intl.exe";  // with every language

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

// The stub of that name installed with sfxpack: beside the program, or in share/fwsfx of its
// prefix.
std::string InstalledStub(const char* stubName) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path folder = program.parent_path();
    for (const auto& candidate : {folder / stubName, folder.parent_path() / "share" / "fwsfx" / stubName}) {
      if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
    }
  }
  throw InputError(std::string("no installed stub (") + stubName + " beside sfxpack or in "
                   "share/fwsfx/); name one with --stub");
}

bool IsZipPath(const std::string& path) {
  std::string lower = path;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.ends_with(".zip") && std::filesystem::is_regular_file(path);
}

ZipOffsets ParseOffsets(const std::string& text) {
  if (text == "keep") return ZipOffsets::Keep;
  if (text == "adjust") return ZipOffsets::Adjust;
  throw UsageError("--offsets takes keep or adjust, not '" + text + "'");
}
}  // namespace

void RunCreate(const Arguments& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> stubPath, outPath, password;
  bool languages = false;
  BuildSettings build;
  build.Jobs = std::max(1u, std::thread::hardware_concurrency());
  ZipOffsets offsets = ZipOffsets::Keep;
  bool offsetsGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    SfxHeader& header = build.Header;
    if (flag == "--stub") stubPath = FlagValue(args, i);
    else if (flag == "--languages") languages = true;
    else if (flag == "--zip") build.Zips.push_back(FlagValue(args, i));
    else if (flag == "-o") outPath = FlagValue(args, i);
    else if (const int id = HeaderStringFlag(flag)) build.Strings[id] = FlagValue(args, i);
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
    else if (flag == "--volume-size") build.Span.VolumeSize = ParseVolumeSize(FlagValue(args, i));
    else if (flag == "--disks") build.Span.Disks = true;
    else if (flag.size() == 2 && flag[0] == '-' && flag[1] >= '0' && flag[1] <= '9') build.Level = flag[1] - '0';
    else if (flag == "--jobs") build.Jobs = ParseNumber(FlagValue(args, i), 1024, flag);
    else if (flag == "--quiet" || flag == "-q") build.Quiet = true;
    else if (flag == "--password") password = FlagValue(args, i);
    else if (flag == "--password-file") password = ReadPasswordFile(FlagValue(args, i));
    else if (flag.starts_with("-") && flag != "-") throw UsageError("create: unknown argument '" + flag + "'");
    else build.Sources.push_back(flag);
  }
  if (!outPath) throw UsageError("create needs a SOURCE (a folder, a file or a zip) and -o OUT.exe");
  if (build.Sources.empty() && build.Zips.empty()) {
    throw UsageError("create needs a SOURCE (a folder, a file or a zip) and -o OUT.exe");
  }
  if (build.Jobs == 0) throw UsageError("--jobs takes 1 or more");
  if (build.Span.Disks && build.Span.VolumeSize == 0) throw UsageError("--disks needs --volume-size");
  if (offsetsGiven && build.Span.VolumeSize != 0) {
    throw UsageError("--offsets does not apply to a volume set: its offsets count from each volume");
  }
  for (const auto& name : HeaderStringNames) {
    if (build.Strings.contains(name.Id)) {
      CheckStorableText(build.Strings[name.Id], std::string("--") + name.Name);
    }
  }
  if (password) {
    CheckPassword(*password);
    if (!build.Quiet) WarnAboutPassword(*password, err);
    build.Password = std::move(password);
  }
  if (languages && stubPath) throw UsageError("--languages picks the installed stub; --stub names one itself");
  const std::string stub = stubPath ? *stubPath : InstalledStub(languages ? InternationalStubName : StubName);
  build.Stub = ReadFileBytes(stub);
  ConcerningFile(stub, [&] { CheckBareStub(build.Stub); });
  build.OutPath = *outPath;

  // One zip alone goes in as it is, behind the header block.
  if (build.Sources.size() == 1 && build.Zips.empty() && IsZipPath(build.Sources[0])) {
    build.Zips = std::move(build.Sources);
    build.Sources.clear();
  }
  const bool oneZip = build.Sources.empty() && build.Zips.size() == 1 && !build.Password &&
                      build.Span.VolumeSize == 0;
  if (offsetsGiven && !oneZip) {
    throw UsageError("--offsets applies to one zip taken as it is; packed sources count from the "
                     "start of OUT.exe anyway");
  }
  if (!oneZip) {
    BuildArchive(std::move(build), out, err);
    return;
  }
  const std::string& zipPath = build.Zips[0];
  Bytes combined = std::move(build.Stub);
  const Bytes headerBlock = EncodeHeaderBlock(build.Header, build.Strings);
  const std::uint64_t zipStart = combined.size() + headerBlock.size();
  std::vector<std::string> warnings;
  Bytes zip = ReadFileBytes(zipPath);
  zip = ConcerningFile(zipPath, [&] { return PlaceZip(std::move(zip), zipStart, offsets, warnings); });
  combined.insert(combined.end(), headerBlock.begin(), headerBlock.end());
  combined.insert(combined.end(), zip.begin(), zip.end());
  if (!build.Quiet) {
    for (const std::string& warning : warnings) err << "sfxpack: warning: " << warning << "\n";
  }
  PendingFile output(build.OutPath);
  output.Write(combined.data(), combined.size());
  output.Commit();
}
