#include "pe/product_identity.h"

#include <algorithm>

#include "base/failure.h"
#include "pe/image_resources.h"

namespace {
constexpr std::uint16_t RtVersion = 16, RtManifest = 24;
constexpr std::uint16_t VersionId = 1, ProcessManifestId = 1;
const ResourceKey StubIcon{u"MNICON", 0};

// The manifest with its requestedExecutionLevel's level set to requireAdministrator; the rest
// of it stays as it is.
std::string RequireAdministrator(std::string manifest) {
  const std::size_t element = manifest.find("<requestedExecutionLevel");
  const std::size_t close = manifest.find('>', element);
  const std::size_t level = manifest.find("level=", element);
  if (element == std::string::npos || level == std::string::npos || level > close || level + 6 >= close ||
      (manifest[level + 6] != '"' && manifest[level + 6] != '\'')) {
    throw InputError("stub's manifest has no requestedExecutionLevel with a level");
  }
  const std::size_t end = manifest.find(manifest[level + 6], level + 7);
  if (end > close) throw InputError("stub's manifest has a requestedExecutionLevel without its level's end");
  return manifest.replace(level + 7, end - level - 7, "requireAdministrator");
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
  return identity;
}
