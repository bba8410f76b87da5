/*
 * Puts the core's globals into a known state around each test and builds message catalogues in
 * memory. Set-up resets the shared state and frees both catalogues. Tear-down closes the archive
 * and output handles first and resets last, because the reset would otherwise forget handles that
 * are still open.
 */
#include "support/core_test.h"

#include <cstring>

#include "startup/file_access.h"
#include "startup/os_access.h"

#ifndef _WIN32
#include "host/host_stand_in.h"
#endif

namespace {
void FreeCatalogue(CatalogueBlock& catalogue) {
  FreeBlock(catalogue.Bytes);
  // Pointer and size are cleared together, so nobody finds a size with freed bytes behind it.
  catalogue = CatalogueBlock{};
}
}  // namespace

void CoreTest::SetUp() {
  ResetSharedState();
  FreeCatalogue(LanguageCatalogue);
  FreeCatalogue(DefaultCatalogue);
#ifndef _WIN32
  ResetStandIn();
#endif
}

void CoreTest::TearDown() {
  CloseHandleChecked(ArchiveHandle);
  CloseHandleChecked(OutputHandle);
  FreeCatalogue(LanguageCatalogue);
  FreeCatalogue(DefaultCatalogue);
  ResetSharedState();
}

std::string StringBlockBytes(std::initializer_list<std::pair<int, std::string>> entries) {
  std::string bytes;
  for (const auto& [id, text] : entries) {
    // The id is kept in one byte and must be 1 to 255, as 0 would read as the closing byte. The
    // entry {3, "A"} gives 03 41 00, then the closing 00.
    bytes += static_cast<char>(id);
    bytes += text;
    bytes += '\0';
  }
  bytes += '\0';
  return bytes;
}

void LoadCatalogue(CatalogueBlock& catalogue, const std::string& bytes) {
  FreeCatalogue(catalogue);
  catalogue.Bytes = static_cast<std::uint8_t*>(AllocateBlock(bytes.size()));
  std::memcpy(catalogue.Bytes, bytes.data(), bytes.size());
  catalogue.Size = static_cast<std::uint32_t>(bytes.size());
}

void LoadErrorTexts() {
  LoadCatalogue(DefaultCatalogue,
                StringBlockBytes({{3, "Cannot close ><"},
                                  {5, "Error reading archive ><"},
                                  {9, "Archive corrupted, please try to download this file again."},
                                  {11, "Cannot write to ><"},
                                  {28, "Error..."}}));
}
