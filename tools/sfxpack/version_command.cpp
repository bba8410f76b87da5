// sfxpack version (and --version): what this sfxpack is and what it builds with.
#include <libdeflate.h>
#include <lzma.h>
#include <openssl/crypto.h>
#include <zlib.h>

#include <algorithm>

#include "base/byte_io.h"
#include "base/failure.h"
#include "commands.h"
#include "dialogs/about_text.h"
#include "installed_stub.h"

namespace {
struct Library {
  const char* Name;
  const char* Version;
};

// The libraries sfxpack is linked with, a line each in the report: the version it was built
// against, or the one loaded where the library tells it at run time. A library that sfxpack
// comes to link is one more row here.
const Library Libraries[] = {
    {"zlib", zlibVersion()},
    {"libdeflate", LIBDEFLATE_VERSION_STRING},
    {"liblzma", lzma_version_string()},
    {"libcrypto", OpenSSL_version(OPENSSL_VERSION_STRING)},
};

// The default stub and its version: the version text of its about box, which a stub of this
// sfxpack's sources holds; another stub's version is not known.
std::string DefaultStubLine() {
  std::string path;
  try {
    path = InstalledStub(StubName);
  } catch (const InputError&) {
    return std::string("stub: none installed (") + StubName + " beside sfxpack or in share/fwsfx/)";
  }
  const Bytes image = ReadFileBytes(path);
  const std::string version = std::string(VersionText) + '\0';
  const bool ours = std::search(image.begin(), image.end(), version.begin(), version.end()) != image.end();
  return "stub: " + path + (ours ? std::string(", version ") + VersionText : std::string(", of another version"));
}
}  // namespace

void RunVersion(const Arguments& args, std::ostream& out) {
  if (!args.empty()) throw UsageError("version takes no arguments");
  out << "sfxpack " << SFXPACK_VERSION << "\n" << DefaultStubLine() << "\n";
  for (const Library& library : Libraries) out << library.Name << " " << library.Version << "\n";
}
