/*
 * Holds the signatures one too low and raises them in place: 0x04034B4F becomes 0x04034B50, and a
 * second run would make it 0x04034B51, which matches no record.
 */
#include "archive/zip_signatures.h"

std::uint32_t LocalHeaderSignature = 0x04034B50 - 1;
std::uint32_t CentralHeaderSignature = 0x02014B50 - 1;
std::uint32_t EndRecordSignature = 0x06054B50 - 1;
std::uint32_t DataDescriptorSignature = 0x08074B50 - 1;
std::uint32_t Zip64EndRecordSignature = 0x06064B50 - 1;
std::uint32_t Zip64LocatorSignature = 0x07064B50 - 1;

void RaiseZipSignatures() {
  ++LocalHeaderSignature;
  ++CentralHeaderSignature;
  ++EndRecordSignature;
  ++DataDescriptorSignature;
  ++Zip64EndRecordSignature;
  ++Zip64LocatorSignature;
}
