// Where the zip64 end record of a locator lies: the one rule by which the extractor and the tools
// that check its input find it.
#pragma once

#include <cstdint>

#include "archive/zip_records.h"
#include "archive/zip_signatures.h"

// The locator records the record's position counted like every offset of its zip. In a zip whose
// offsets count from the start of the file that is the position in the file, and it is tried
// first. A zip appended behind other bytes without adjusting its offsets records a position that
// falls short by those bytes; its record is then taken from the 56 bytes directly in front of the
// locator, but only when they begin with the signature and the record ends exactly at the locator
// (stored size + 12 = 56), so that stray bytes there are not taken for one.
//
// readRecorded(record) reads the first 56 bytes at the recorded position into atRecorded and
// returns whether all of them could be read (false also for a position the file cannot have).
// inFront holds the 56 bytes in front of the locator, nullptr when the file has fewer there.
// Returns the record found, atRecorded or inFront, or nullptr when neither place holds one.
template <typename ReadRecorded>
const Zip64EndRecord* FindZip64EndRecord(Zip64EndRecord& atRecorded, const Zip64EndRecord* inFront,
                                         ReadRecorded readRecorded) {
  if (readRecorded(atRecorded) && atRecorded.Signature == Zip64EndRecordSignature) return &atRecorded;
  if (inFront != nullptr && inFront->Signature == Zip64EndRecordSignature &&
      inFront->RecordSize + 12 == sizeof *inFront) {
    return inFront;
  }
  return nullptr;
}
