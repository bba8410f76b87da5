// Hand-built zip archives for the directory reader's tests: every record written byte by byte,
// so that a test can put any value into any field (markers, odd extra fields, comments, zip64
// records) and place the archive behind other bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_files.h"

struct BuiltEntry {
  std::string Name;
  std::string Data = {};   // stored as it is
  std::string Extra = {};  // the central header's extra field
  std::uint16_t Flags = 0;
  std::uint16_t Method = 0;  // in both headers; Data are written as they are whatever it says
  std::int64_t Crc = -1;     // the recorded CRC-32; -1: that of Data
  std::int64_t Size = -1;    // the recorded uncompressed size; -1: that of Data
  std::uint16_t VersionMadeBy = 20;  // host 0, version 2.0
  std::uint16_t VersionNeeded = 20;
  // Written as the all-ones marker in the central header instead of the true value.
  bool MarkSizes = false;
  bool MarkOffset = false;
  bool MarkDisk = false;
};

struct BuiltZip {
  std::vector<BuiltEntry> Entries;
  std::string Comment;
  bool Zip64 = false;        // zip64 end record and locator
  bool Zip64Marker = true;   // with Zip64: the end record's total of entries is 0xFFFF
  bool AdjustOffsets = false;  // offsets (also the locator's) count from the start of the file, not of the zip
  std::uint16_t ThisDisk = 0;
};

// The archive behind prefix (which stands for the stub and its header block), then trailing.
Bytes BuildZip(const BuiltZip& zip, const Bytes& prefix = {}, const std::string& trailing = {});

// Extra-field blocks.
std::string ExtraBlock(std::uint16_t tag, const std::string& data);
std::string LittleEndian(std::uint64_t value, int width);
