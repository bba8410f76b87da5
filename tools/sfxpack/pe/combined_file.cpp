/*
 * Checks the parts of a combined file before they are joined and takes a finished one apart again.
 * Both directions rest on one layout: the header block begins where the stub's image ends, an
 * optional licence record follows, and the archive takes the rest.
 */
#include "pe/combined_file.h"


#include "base/failure.h"
#include "header/header_block.h"
#include "header/licence_record.h"
#include "pe/image_resources.h"
#include "pe/pe_image.h"
#include "zip/zip_layout.h"
#include "zip/zip_offsets.h"

void CheckBareStub(const Bytes& stub) {
  const std::uint32_t imageEnd = ImageEnd(stub);
  if (imageEnd != stub.size()) {
    throw InputError("stub has " + std::to_string(stub.size() - imageEnd) +
                     " bytes behind its last section (a symbol table or appended data?), where "
                     "the extractor looks for its header; use the bare, stripped stub");
  }
}

void CheckLicenceStub(const Bytes& stub) {
  constexpr std::uint16_t DialogType = 5;  // RT_DIALOG
  for (const Resource& resource : ReadImageResources(stub)) {
    if (resource.Type == ResourceId(DialogType) && resource.Name.Name == u"LICENCE") return;
  }
  throw InputError("stub has no LICENCE dialog: it cannot show a licence, and would extract without "
                   "showing it; use the stub of this sfxpack");
}

// Works on its own copy of the zip and returns it. The scan runs even when offsets stay as they
// are, because it also yields the entry count.
Bytes PlaceZip(Bytes zip, std::uint64_t zipStart, ZipOffsets offsets, std::size_t& entries) {
  if (zipStart + zip.size() > 0xFFFFFFFF) {
    throw InputError("combined file would reach 4 GiB; the extractor reads smaller files only");
  }
  const ZipLayout layout = ScanZip(zip);
  entries = layout.Entries.size();
  if (offsets == ZipOffsets::Adjust) AdjustZipOffsets(zip, layout, zipStart);
  return zip;
}

CombinedFile ReadCombinedFile(const Bytes& file) {
  CombinedFile combined;
  combined.ImageEnd = ImageEnd(file);
  combined.Header = ReadSfxHeader(file, combined.ImageEnd);
  combined.SignatureOk = combined.Header.Signature == SfxSignature;
  // Without the signature the header's sizes mean nothing, so strings, licence and archive fields
  // keep their defaults.
  if (!combined.SignatureOk) return combined;
  combined.Strings = ReadHeaderStrings(file, combined.ImageEnd, combined.Header);
  combined.ArchiveStart = std::uint64_t{combined.ImageEnd} + combined.Header.HeaderSize;
  if (combined.Header.Options & OptionLicence) {
    std::size_t recordSize = 0;
    combined.Licence = ReadLicenceRecord(file, combined.ArchiveStart, recordSize);
    // An image end of 100000, a header of 2000 and a licence record of 500 put the archive at
    // 102500.
    combined.ArchiveStart += recordSize;
  }
  combined.ArchiveBytes = file.size() - combined.ArchiveStart;
  return combined;
}
