// The resources of a stub image as sfxpack edits them: the tree read from its .rsrc section, and
// a new tree written in place of that section, with .reloc moved behind it.
//
// The stub's headers are exactly full (five section headers in 512 bytes), so no section can be
// added: .rsrc grows or shrinks where it is, and only .reloc, the last section, moves. Everything
// the loader and the extractor read of the layout is kept: raw sizes in whole file units with
// nothing behind the last section (the extractor's image end is the largest raw end), section
// addresses ascending and adjacent, SizeOfImage, SizeOfInitializedData, the resource and the
// base-relocation directories, and the checksum.
#pragma once

#include "base/byte_io.h"
#include "pe/resource_tree.h"

// The resource tree of a PE32 image (a combined file will do), empty when it has none.
// InputError when the tree cannot be read.
ResourceTree ReadImageResources(const Bytes& image);

// Writes the resources as the image's .rsrc section. InputError, leaving the image as it was,
// when the image is not laid out as sfxpack knows a stub: a bare PE32 image without a
// certificate table whose resource directory is its .rsrc section (the sections in front of it
// ending where it begins), followed by nothing or by .reloc alone.
void ReplaceImageResources(Bytes& image, const ResourceTree& resources);
