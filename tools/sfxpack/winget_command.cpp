// sfxpack winget: the manifests that winget installs a combined file with (schema 1.6.0): the
// version, installer and default-locale manifests of one package version.
#include <filesystem>
#include <optional>
#include <regex>

#include "base/byte_io.h"
#include "base/failure.h"
#include "base/sha256.h"
#include "commands.h"
#include "pe/combined_file.h"
#include "pe/product_identity.h"
#include "text/utf8_text.h"
#include "zip/pending_file.h"

namespace {
constexpr const char* ManifestVersion = "1.6.0";
constexpr const char* Locale = "en-US";

struct WingetSettings {
  std::optional<std::string> File, Id, Url, Folder, Version, Publisher, Name, License, Description;
};

// The text as a YAML double-quoted scalar: quotes, backslashes and control characters escaped,
// so that no text of the file's version information can change the manifest's structure.
std::string Quoted(const std::string& text) {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::string yaml = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') yaml += std::string("\\") + c;
    else if (byte < 0x20 || byte == 0x7F) yaml += std::string("\\x") + Digits[byte >> 4] + Digits[byte & 15];
    else yaml += c;
  }
  return yaml + "\"";
}

// A string of the file's version information, when it has one that is not empty.
std::optional<std::string> VersionString(const ProductIdentity& identity, const std::string& name) {
  if (!identity.Version) return std::nullopt;
  for (const auto& [key, text] : identity.Version->Strings) {
    if (key == name && !text.empty()) return text;
  }
  return std::nullopt;
}

// The value of the flag, or else the file's; UsageError naming both when neither is there.
std::string Required(const std::optional<std::string>& given, const std::optional<std::string>& fromFile,
                     const char* flag, const char* field) {
  if (given) return *given;
  if (fromFile) return *fromFile;
  throw UsageError(std::string("winget: the file's version information gives no ") + field + "; give " + flag);
}

// UsageError unless the text matches the pattern winget's schema gives the field (checked here so
// that winget does not refuse the manifests later).
void CheckField(const std::string& text, const std::regex& pattern, const std::string& what) {
  if (!std::regex_match(text, pattern)) throw UsageError("winget: " + what);
}

struct Package {
  std::string Id, Version, Publisher, Name, License, Description, Url, Sha256;
  bool Elevated = false;
};

std::string Head(const char* schema, const Package& package) {
  return std::string("# yaml-language-server: $schema=https://aka.ms/winget-manifest.") + schema + "." +
         ManifestVersion + ".schema.json\n\nPackageIdentifier: " + Quoted(package.Id) +
         "\nPackageVersion: " + Quoted(package.Version) + "\n";
}

std::string Tail(const char* type) {
  return std::string("ManifestType: ") + type + "\nManifestVersion: " + ManifestVersion + "\n";
}

std::string VersionManifest(const Package& package) {
  return Head("version", package) + "DefaultLocale: " + Locale + "\n" + Tail("version");
}

// The installer: the stub's switches and documented exit codes (1: a file not written or an
// error met, 2: the stub's texts missing, a damaged file).
std::string InstallerManifest(const Package& package) {
  std::string yaml = Head("installer", package) +
                     "InstallerType: exe\n"
                     "InstallModes:\n- interactive\n- silent\n- silentWithProgress\n"
                     "InstallerSwitches:\n"
                     "  Silent: /S\n"
                     "  SilentWithProgress: /SILENT\n"
                     "  Log: " + Quoted("/LOG=\"<LOGPATH>\"") + "\n"
                     "  InstallLocation: " + Quoted("/D=\"<INSTALLPATH>\"") + "\n"
                     "ExpectedReturnCodes:\n"
                     "- InstallerReturnCode: 1\n  ReturnResponse: contactSupport\n"
                     "- InstallerReturnCode: 2\n  ReturnResponse: contactSupport\n";
  if (package.Elevated) yaml += "ElevationRequirement: elevationRequired\n";
  yaml += "Installers:\n- Architecture: x86\n  InstallerUrl: " + Quoted(package.Url) +
          "\n  InstallerSha256: " + package.Sha256 + "\n";
  return yaml + Tail("installer");
}

std::string LocaleManifest(const Package& package) {
  return Head("defaultLocale", package) + "PackageLocale: " + Locale + "\nPublisher: " + Quoted(package.Publisher) +
         "\nPackageName: " + Quoted(package.Name) + "\nLicense: " + Quoted(package.License) +
         "\nShortDescription: " + Quoted(package.Description) + "\n" + Tail("defaultLocale");
}

WingetSettings ParseWinget(const Arguments& args) {
  WingetSettings settings;
  const std::pair<const char*, std::optional<std::string> WingetSettings::*> flags[] = {
      {"--id", &WingetSettings::Id},           {"--url", &WingetSettings::Url},
      {"-o", &WingetSettings::Folder},         {"--version", &WingetSettings::Version},
      {"--publisher", &WingetSettings::Publisher}, {"--name", &WingetSettings::Name},
      {"--license", &WingetSettings::License}, {"--description", &WingetSettings::Description}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto flag = std::find_if(std::begin(flags), std::end(flags), [&](const auto& f) { return args[i] == f.first; });
    if (flag != std::end(flags)) settings.*flag->second = FlagValue(args, i);
    else if (args[i].starts_with("-") || settings.File) throw UsageError("winget: unexpected argument '" + args[i] + "'");
    else settings.File = args[i];
  }
  if (!settings.File || !settings.Id || !settings.Url || !settings.Folder || !settings.License) {
    throw UsageError("winget takes FILE.exe, --id PUBLISHER.PRODUCT, --url URL, --license T and -o DIR");
  }
  return settings;
}
}  // namespace

void RunWinget(const Arguments& args, std::ostream& out) {
  const WingetSettings settings = ParseWinget(args);
  const Bytes bytes = ReadFilePrefix(*settings.File, HeaderPrefix);
  const CombinedFile file = ConcerningFile(*settings.File, [&] { return ReadCombinedFile(bytes); });
  if (!file.SignatureOk) throw InputError(*settings.File + ": no combined file (no header block behind the stub image)");
  const ProductIdentity identity = ConcerningFile(*settings.File, [&] { return ReadProductIdentity(bytes); });

  Package package;
  package.Id = *settings.Id;
  package.Url = *settings.Url;
  package.License = *settings.License;
  package.Version = Required(settings.Version, VersionString(identity, "ProductVersion"), "--version", "ProductVersion");
  package.Publisher = Required(settings.Publisher, VersionString(identity, "CompanyName"), "--publisher", "CompanyName");
  package.Name = Required(settings.Name, VersionString(identity, "ProductName"), "--name", "ProductName");
  const std::optional<std::string> description = VersionString(identity, "FileDescription");
  package.Description = settings.Description ? *settings.Description : description ? *description : package.Name;
  package.Sha256 = FileSha256Hex(*settings.File);
  package.Elevated = identity.RequiresAdministrator;

  const std::string part = R"([^.\s\\/:*?"<>|\x01-\x1f]{1,32})";
  CheckField(package.Id, std::regex(part + R"((\.)" + part + "){1,7}"),
             "--id " + package.Id + " is not PUBLISHER.PRODUCT (2 to 8 parts of 1 to 32 characters, no blanks or \\/:*?\"<>|)");
  CheckField(package.Url, std::regex("[Hh][Tt][Tt][Pp][Ss]?://.+"), "--url " + package.Url + " is not an http or https address");
  CheckField(package.Version, std::regex(R"([^\\/:*?"<>|\x01-\x1f]{1,128})"),
             "the version " + package.Version + " holds characters winget refuses (\\/:*?\"<>|) or is too long");
  // Texts from the flags must be UTF-8, as the manifests are; their lengths count characters.
  for (const auto& [text, what, shortest, longest] :
       {std::tuple{&package.Publisher, "publisher", 2u, 256u}, {&package.Name, "name", 2u, 256u},
        {&package.License, "license", 3u, 512u}, {&package.Description, "description", 3u, 256u}}) {
    std::vector<char32_t> characters;
    if (!DecodeUtf8(*text, characters)) throw UsageError(std::string("winget: the ") + what + " is not valid UTF-8");
    if (characters.size() < shortest || characters.size() > longest) {
      throw UsageError(std::string("winget: the ") + what + " must be " + std::to_string(shortest) + " to " +
                       std::to_string(longest) + " characters long");
    }
  }

  std::filesystem::create_directories(*settings.Folder);
  const std::string base = (std::filesystem::path(*settings.Folder) / package.Id).string();
  for (const auto& [path, yaml] : {std::pair{base + ".yaml", VersionManifest(package)},
                                   {base + ".installer.yaml", InstallerManifest(package)},
                                   {base + ".locale." + Locale + ".yaml", LocaleManifest(package)}}) {
    PendingFile output(path);
    output.Write(yaml.data(), yaml.size());
    output.Commit();
    out << "wrote " << path << "\n";
  }
}
