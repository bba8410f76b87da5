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
// readRecord(position, record) reads the first 56 bytes of a record at a position in the file and
// returns whether all of them could be read. Returns the record's position, or -1 when neither
// place holds one; record then holds whatever was read last.
template <typename ReadRecord>
std::int64_t FindZip64EndRecord(std::uint64_t locatorPosition, std::uint64_t recordedPosition,
                                Zip64EndRecord& record, ReadRecord readRecord) {
  if (recordedPosition <= static_cast<std::uint64_t>(INT64_MAX) &&
      readRecord(recordedPosition, record) && record.Signature == Zip64EndRecordSignature) {
    return static_cast<std::int64_t>(recordedPosition);
  }
  if (locatorPosition < sizeof record) return -1;
  const std::uint64_t inFront = locatorPosition - sizeof record;
  if (readRecord(inFront, record) && record.Signature == Zip64EndRecordSignature &&
      record.RecordSize + 12 == sizeof record) {
    return static_cast<std::int64_t>(inFront);
  }
  return -1;
}
