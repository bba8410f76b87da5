// The product's identity in a stub's resources: the icon group MNICON (the file's icon, and the
// icon of the extractor's dialogs, which find it by that name), the version resource and the
// manifest's execution level. Every change to the stub's resources goes through here, before
// the header block, the archive and a signature follow the image.
#pragma once

#include <optional>
#include <vector>

#include "base/byte_io.h"
#include "pe/icon_file.h"
#include "pe/version_info.h"

struct IdentityEdits {
  std::vector<IconImage> Icon;         // none: the stub's own icon stays
  std::optional<VersionInfo> Version;  // none: no version resource is written
  bool RequireAdministrator = false;   // the manifest's level becomes requireAdministrator
  bool Any() const { return !Icon.empty() || Version || RequireAdministrator; }
};

// Rewrites the stub's resources with the edits (the same edits give the same bytes); the stub
// stays as it is without any. InputError, leaving the stub as it was, when the stub is not laid
// out as sfxpack knows it (ReplaceImageResources), its tree cannot be read, or it lacks the icon
// group or the manifest's requestedExecutionLevel an edit needs.
void EditIdentity(Bytes& stub, const IdentityEdits& edits);

// What a file's resources say of its identity.
struct ProductIdentity {
  std::optional<VersionInfo> Version;
  std::vector<IconImage> Icon;  // the images of MNICON, their Data empty
  bool RequiresAdministrator = false;  // the manifest's level is requireAdministrator
};

// The identity of a stub or a combined file. InputError when its resources cannot be read.
ProductIdentity ReadProductIdentity(const Bytes& image);
