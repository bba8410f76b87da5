// Fuzzes the resource tree of a stub read and written back. Input: a mode byte, then with an even
// mode the RVA of a resource section (4 bytes) and the section, with an odd one a whole image. A
// tree that is read and written must read back the same (in the written order), and the written
// bytes must be written again alike; an image whose resources are written in place must read back
// the same tree, still end where its last section ends, and stay as it was when it is refused.
// Refusals are InputErrors.

#include "base/failure.h"
#include "fuzz_support.h"
#include "pe/image_resources.h"
#include "pe/pe_image.h"
#include "pe/resource_tree.h"
#include "reader_support.h"

namespace {
void FuzzSection(const Bytes& input) {
  if (input.size() < 4) return;
  const std::uint32_t rva = Get32(input, 0);
  const Bytes section(input.begin() + 4, input.end());
  ResourceTree tree;
  Bytes written;
  try {
    tree = ReadResourceTree(section, rva);
    written = WriteResourceTree(tree, rva);
  } catch (const InputError&) {
    return;
  }
  const ResourceTree back = ReadResourceTree(written, rva);
  Check(back == Sorted(tree), "a written tree reads back as the tree read");
  Check(WriteResourceTree(back, rva) == written, "a tree read back is written alike");
}

void FuzzImage(const Bytes& image) {
  ResourceTree tree;
  try {
    tree = ReadImageResources(image);
  } catch (const InputError&) {
    return;
  }
  Bytes edited = image;
  try {
    ReplaceImageResources(edited, tree);
  } catch (const InputError&) {
    Check(edited == image, "a refused image stays as it was");
    return;
  }
  Check(ReadImageResources(edited) == Sorted(tree), "an image written in place reads back its tree");
  Check(ImageEnd(edited) == edited.size(), "an edited image ends where its last section ends");
  Bytes again = edited;
  ReplaceImageResources(again, tree);
  Check(again == edited, "the same resources give the same image");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Bytes rest(data + 1, data + size);
  if (data[0] % 2 == 0) FuzzSection(rest);
  else FuzzImage(rest);
  return 0;
}
