// The six zip record signatures. The image holds each one less than its value, so that the stub
// itself contains no byte sequence a zip reader would take for a record; RaiseZipSignatures sets
// the true values once at start-up, before anything reads the archive.
#pragma once

#include <cstdint>

extern std::uint32_t LocalHeaderSignature;     // "PK" 3 4
extern std::uint32_t CentralHeaderSignature;   // "PK" 1 2
extern std::uint32_t EndRecordSignature;       // "PK" 5 6
extern std::uint32_t DataDescriptorSignature;  // "PK" 7 8
extern std::uint32_t Zip64EndRecordSignature;  // "PK" 6 6
extern std::uint32_t Zip64LocatorSignature;    // "PK" 6 7

// Raises every signature by one. Run exactly once, by the program's start-up (and a test run).
void RaiseZipSignatures();
