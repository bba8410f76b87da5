#include "startup/FWSFXVars19.h"

#include "extract/crc32.h"
#include "extract/crypt.h"

FileHandle ArchiveHandle = InvalidFile;
FileHandle OutputHandle = InvalidFile;
std::string OutputName;
std::string ExePath;

std::uint8_t* MemoryOutput = nullptr;
std::int64_t CompressedLeft = 0;
std::uint64_t UncompressedLeft = 0;

ArchiveEntry CurrentEntry = {};

void ResetSharedState() {
  ArchiveHandle = InvalidFile;
  OutputHandle = InvalidFile;
  OutputName.clear();
  ExePath.clear();
  MemoryOutput = nullptr;
  CompressedLeft = 0;
  UncompressedLeft = 0;
  CurrentEntry = ArchiveEntry{};
  RunningCrc = 0;
  CryptKeys[0] = CryptKeys[1] = CryptKeys[2] = 0;
  Password.clear();
}
