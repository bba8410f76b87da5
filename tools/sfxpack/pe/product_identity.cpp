#include "pe/product_identity.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/failure.h"
#include "pe/image_resources.h"

namespace {
constexpr std::uint16_t RtVersion = 16, RtManifest = 24;
constexpr std::uint16_t VersionId = 1, ProcessManifestId = 1;
const ResourceKey StubIcon{u"MNICON", 0};

// Where the value of the manifest's requestedExecutionLevel level lies: its first character and
// its end, inside the quotes; nothing when the manifest has no such level.
std::optional<std::pair<std::size_t, std::size_t>> LevelValue(const std::string& manifest) {
  const std::size_t element = manifest.find("<requestedExecutionLevel");
  const std::size_t close = manifest.find('>', element);
  const std::size_t level = manifest.find("level=", element);
  if (element == std::string::npos || level == std::string::npos || level > close || level + 6 >= close ||
      (manifest[level + 6] != '"' && manifest[level + 6] != '\'')) {
    return std::nullopt;
  }
  const std::size_t end = manifest.find(manifest[level + 6], level + 7);
  if (end > close) return std::nullopt;
  return std::pair{level + 7, end};
}

// The manifest with its requestedExecutionLevel's level set to requireAdministrator; the rest
// of it stays as it is.
std::string RequireAdministrator(std::string manifest) {
  const auto value = LevelValue(manifest);
  if (!value) throw InputError("stub's manifest has no requestedExecutionLevel with a level");
  return manifest.replace(value->first, value->second - value->first, "requireAdministrator");
}

bool Is(const Resource& resource, std::uint16_t type, std::uint16_t name) {
  return resource.Type == ResourceId(type) && resource.Name == ResourceId(name);
}
}  // namespace

void EditIdentity(Bytes& stub, const IdentityEdits& edits) {
  if (!edits.Any()) return;
  ResourceTree tree = ReadImageResources(stub);
  if (!edits.Icon.empty()) ReplaceIconGroup(tree, StubIcon, edits.Icon);
  if (edits.Version) {
    std::erase_if(tree, [](const Resource& r) { return Is(r, RtVersion, VersionId); });
    tree.push_back({ResourceId(RtVersion), ResourceId(VersionId), VersionLanguage, 0, EncodeVersionInfo(*edits.Version)});
  }
  if (edits.RequireAdministrator) {
    const auto manifest =
        std::find_if(tree.begin(), tree.end(), [](const Resource& r) { return Is(r, RtManifest, ProcessManifestId); });
    if (manifest == tree.end()) throw InputError("stub has no manifest");
    const std::string text = RequireAdministrator(std::string(manifest->Data.begin(), manifest->Data.end()));
    manifest->Data.assign(text.begin(), text.end());
  }
  ReplaceImageResources(stub, tree);
}

ProductIdentity ReadProductIdentity(const Bytes& image) {
  const ResourceTree tree = ReadImageResources(image);
  ProductIdentity identity;
  const auto version = std::find_if(tree.begin(), tree.end(), [](const Resource& r) { return Is(r, RtVersion, VersionId); });
  if (version != tree.end()) identity.Version = DecodeVersionInfo(version->Data);
  identity.Icon = IconGroupImages(tree, StubIcon);
  const auto manifest = std::find_if(tree.begin(), tree.end(), [](const Resource& r) { return Is(r, RtManifest, ProcessManifestId); });
  if (manifest != tree.end()) {
    const std::string text(manifest->Data.begin(), manifest->Data.end());
    const auto value = LevelValue(text);
    identity.RequiresAdministrator = value && text.compare(value->first, value->second - value->first, "requireAdministrator") == 0;
  }
  return identity;
}
