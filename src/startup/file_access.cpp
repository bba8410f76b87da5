/*
 * Puts the bookkeeping and the fatal errors around the plain read, write and close routines.
 * WriteOutputPiece passes each piece through WriteOutput, which picks memory or a file as the
 * target, and adds it to RunningCrc only once that returned.
 */
#include "startup/file_access.h"

#include <cstring>

#include "extract/crc32.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

void ReadArchiveExact(void* buffer, std::int32_t count) {
  if (ReadArchive(buffer, count) != count) FatalArchiveCorrupted();
}

void WriteOutput(FileHandle handle, const void* buffer, std::uint32_t count, const char* name) {
  // With 10 bytes left, a count of 11 ends here, before the copy, which has no bound of its own.
  if (count > UncompressedLeft) FatalError(MsgCannotWrite, name);
  if (handle == InvalidFile && MemoryOutput != nullptr) {
    std::memcpy(MemoryOutput, buffer, count);
    MemoryOutput += count;
  } else if (!(handle == OutputHandle ? WriteOutputFile(handle, buffer, count)
                                       : WriteFileAll(handle, buffer, count))) {
    FatalError(MsgCannotWrite, name);
  }
  UncompressedLeft -= count;
}

void WriteOutputPiece(const std::uint8_t* bytes, std::uint32_t count) {
  WriteOutput(OutputHandle, bytes, count, OutputName.c_str());
  UpdateCrc(bytes, static_cast<std::int32_t>(count), RunningCrc);
}

bool CloseHandleChecked(FileHandle& handle) {
  bool closed = true;
  if (handle != 0 && handle != InvalidFile) closed = CloseFileHandle(handle);
  handle = InvalidFile;
  return closed;
}
