/*
 * Sets up what the fuzzers need before each run: an archive in an anonymous memory file and a
 * message catalogue in the packed form described at its texts. A setup step that fails aborts
 * through Check.
 */
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "startup/FWSFXVars19.h"
#include "startup/os_access.h"
#include "strings/FWSFXStrings19.h"

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void OpenArchiveFile(const std::vector<std::uint8_t>& bytes) {
  static const int fd = memfd_create("archive-fuzz", 0);
  Check(fd >= 0, "memfd_create");
  const auto size = static_cast<ssize_t>(bytes.size());
  // Truncating first drops the tail of a longer earlier input: 520 bytes written over 600 would
  // otherwise leave 80 stale ones.
  Check(ftruncate(fd, 0) == 0 && pwrite(fd, bytes.data(), bytes.size(), 0) == size, "write the file");
  ArchiveHandle = dup(fd);
  Check(ArchiveHandle >= 0, "dup");
}

// Each id is a literal of its own because a hex escape takes in following hex digits: the C of
// "Cannot" would join \x03.
void LoadFuzzTexts() {
  // Each entry: its id byte, the text, a NUL; a 0 closes the block.
  static const char texts[] =
      "\x03" "Cannot close ><\0"
      "\x05" "Error reading archive ><\0"
      "\x06" "Invalid filename.\0"
      "\x08" "Unknown compression type\0"
      "\x09" "Archive corrupted, please try to download this file again.\0"
      "\x0B" "Cannot write to ><\0"
      "\x0E" "CRC32 Error in ><\0"
      "\x1C" "Error...\0"
      "\x1D" "Callo Self-Extractor\0";  // the literal's own NUL closes the block
  // sizeof rather than strlen, as the block holds NULs throughout and its closing 0 counts too.
  DefaultCatalogue.Bytes = static_cast<std::uint8_t*>(AllocateBlock(sizeof texts));
  Check(DefaultCatalogue.Bytes != nullptr, "allocate the catalogue");
  std::memcpy(DefaultCatalogue.Bytes, texts, sizeof texts);
  DefaultCatalogue.Size = sizeof texts;
}
