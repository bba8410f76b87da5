/*
 * Finds a stub by joining its name to folders derived from the running program's own path, and
 * throws when neither place holds it.
 */
#include "installed_stub.h"

#include <filesystem>

#include "base/failure.h"

std::string InstalledStub(const char* stubName) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path folder = program.parent_path();
    for (const auto& candidate : {folder / stubName, folder.parent_path() / "share" / "fwsfx" / stubName}) {
      // For /usr/bin/sfxpack this tries /usr/bin, then /usr/share/fwsfx.
      if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
    }
  }
  throw InputError(std::string("no installed stub (") + stubName + " beside sfxpack or in "
                   "share/fwsfx/); name one with --stub");
}
