// sfxpack create: stub + header block + zip.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "pack/archive_builder.h"
#include "zip/password.h"
#include "zip/pending_file.h"

#include "base/byte_io.h"
#include "pe/combined_file.h"
#include "commands.h"
#include "create_options.h"
#include "installed_stub.h"
#include "pack/depfile.h"
#include "base/failure.h"
#include "header/header_block.h"
#include "header/options.h"
#include "zip/record_sink.h"
#include "pe/product_identity.h"
#include "pe/signer_run.h"
#include "text/utf8_text.h"
#include "zip/reproducible.h"
#include "zip/spanned_set.h"

namespace {
// The edits of the stub's resources that the settings ask for.
IdentityEdits IdentityOf(const CreateSettings& settings) {
  IdentityEdits edits;
  if (settings.IconPath) {
    const std::string& path = *settings.IconPath;
    edits.Icon = ConcerningFile(path, [&] { return ReadIconFile(ReadFilePrefix(path, LargestIconFile + 1)); });
  }
  const VersionSettings& version = settings.Version;
  for (const auto& [text, flag] : {std::pair{&version.Company, "--company"}, {&version.ProductName, "--product-name"},
                                   {&version.FileDescription, "--file-description"}, {&version.Copyright, "--copyright"}}) {
    if (*text && !IsUtf8(**text)) throw InputError(std::string(flag) + " is not valid UTF-8");
  }
  if (version.Given()) {
    const auto caption = settings.Build.Strings.find(1);
    edits.Version = VersionInfoOf(version, caption == settings.Build.Strings.end() ? "" : caption->second,
                                  std::filesystem::path(*settings.OutPath).filename().string());
  }
  edits.RequireAdministrator = settings.Admin;
  return edits;
}

// Tells by the ending, in either case, and not by the content. A folder named data.zip is no
// regular file and so stays a source to be packed.
bool IsZipPath(const std::string& path) {
  std::string lower = path;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.ends_with(".zip") && std::filesystem::is_regular_file(path);
}

}  // namespace

void RunCreate(const Arguments& args, std::ostream& out, std::ostream& err) {
  CreateSettings settings;
  BuildSettings& build = settings.Build;
  build.Jobs = std::max(1u, std::thread::hardware_concurrency());
  ApplyCreateArguments(args, settings);
  build.SourceDateEpoch = SourceDateEpoch();
  if (!settings.OutPath) throw UsageError("create needs a SOURCE (a folder, a file or a zip) and -o OUT.exe");
  if (build.Sources.empty() && build.Zips.empty()) {
    throw UsageError("create needs a SOURCE (a folder, a file or a zip) and -o OUT.exe");
  }
  if (build.Span.Disks && build.Span.VolumeSize == 0) throw UsageError("--disks needs --volume-size");
  if ((build.Header.Options & OptionLicence) && !build.Licence) {
    throw UsageError("option licence (0x0400) marks the record of --licence FILE; give the file instead");
  }
  if (settings.OffsetsGiven && build.Span.VolumeSize != 0) {
    throw UsageError("--offsets does not apply to a volume set: its offsets count from each volume");
  }
  for (const auto& name : HeaderStringNames) {
    if (build.Strings.contains(name.Id)) {
      CheckStorableText(build.Strings[name.Id], std::string("--") + name.Name);
    }
  }
  if (settings.Encryption && !settings.Password) throw UsageError("--encryption needs --password or --password-file");
  if (settings.Password) {
    build.Encryption = settings.Encryption.value_or(Cipher::Aes256);
    CheckPassword(*settings.Password);
    if (!build.Quiet) WarnAboutPassword(*settings.Password, build.Encryption, err);
    build.Password = std::move(settings.Password);
  }
  if (settings.Languages && settings.StubPath) throw UsageError("--languages picks the installed stub; --stub names one itself");
  const std::string stub = settings.StubPath ? *settings.StubPath : InstalledStub(settings.Languages ? InternationalStubName : StubName);
  const IdentityEdits identity = IdentityOf(settings);
  build.Stub = ReadFileBytes(stub);
  build.Inputs.push_back(stub);
  ConcerningFile(stub, [&] {
    CheckBareStub(build.Stub);
    if (build.Licence) CheckLicenceStub(build.Stub);
    EditIdentity(build.Stub, identity);
  });
  if (settings.IconPath) {
    build.Inputs.push_back(*settings.IconPath);
    for (const std::string& concern : IconConcerns(identity.Icon)) {
      if (!build.Quiet) err << "sfxpack: warning: " << *settings.IconPath << ": " << concern << "\n";
    }
  }
  build.OutPath = *settings.OutPath;
  if (settings.Sign.Requested()) {
    // Set up before the packing, so that a missing signer is told at once.
    CheckSignSettings(settings.Sign, true);
    auto signer = std::make_shared<SignerRun>(settings.Sign);
    build.Finish = [signer, out = build.OutPath](const std::string& path) {
      ConcerningFile(out, [&] { WriteFileBytes(path, signer->SignFile(ReadFileBytes(path)).Data); });
    };
  }

  // One zip alone goes in as it is, behind the header block.
  if (build.Sources.size() == 1 && build.Zips.empty() && IsZipPath(build.Sources[0])) {
    build.Zips = std::move(build.Sources);
    build.Sources.clear();
  }
  const bool oneZip = build.Sources.empty() && build.Zips.size() == 1 && !build.Password &&
                      build.Span.VolumeSize == 0;
  if (settings.OffsetsGiven && !oneZip) {
    throw UsageError("--offsets applies to one zip taken as it is; packed sources count from the "
                     "start of OUT.exe anyway");
  }
  if (!oneZip) {
    BuildArchive(std::move(build), out, err);
    return;
  }
  const std::string& zipPath = build.Zips[0];
  Bytes combined = std::move(build.Stub);
  const Bytes headerBlock = EncodeHeaderBlock(build.Header, build.Strings, build.Licence);
  const std::uint64_t zipStart = combined.size() + headerBlock.size();
  Bytes zip = ReadFileBytes(zipPath);
  std::size_t entries = 0;
  zip = ConcerningFile(zipPath,
                       [&] { return PlaceZip(std::move(zip), zipStart, settings.Offsets, entries); });
  combined.insert(combined.end(), headerBlock.begin(), headerBlock.end());
  combined.insert(combined.end(), zip.begin(), zip.end());
  PendingFile output(build.OutPath);
  output.Write(combined.data(), combined.size());
  output.Finish(build.Finish);
  output.Commit();
  ReportCreated(build, {zipPath}, entries, 0, out);
}
