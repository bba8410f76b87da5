/*
 * Holds the state that the program's parts share as globals, from the open handles to the header's
 * values and texts. ResetSharedState puts it back to its starting values, along with variables
 * defined elsewhere, so that another run in the same process begins afresh.
 */
#include "startup/FWSFXVars19.h"

#include "actions/after_extraction.h"
#include "archive/archive_location.h"
#include "archive/entry_list.h"
#include "extract/crc32.h"
#include "extract/crypt.h"
#include "extract/extract_entry.h"
#include "extract/spanned_volumes.h"
#include "startup/command_line.h"
#include "strings/FWSFXStrings19.h"

FileHandle ArchiveHandle = InvalidFile;
FileHandle OutputHandle = InvalidFile;
std::string OutputName;
std::string ExePath;

std::uint8_t* MemoryOutput = nullptr;
std::int64_t CompressedLeft = 0;
std::uint64_t UncompressedLeft = 0;

ArchiveEntry CurrentEntry = {};

void* ModuleInstance = nullptr;
void* SystemImageList = nullptr;
WindowHandle MainDialogWindow = nullptr;
// All option bits are 0 until the header is read, so a test made earlier finds every option off.
SfxHeader Header = {};
std::uint32_t ArchiveStart = 0;
std::int32_t SpanMode = 0;
std::string Caption;
std::string DestinationSpec;
std::string RunCommand;
std::string DestinationFallback;
std::string StartMessage;
std::string DestinationFolder;
bool VolatileCreated = false;
std::string VolatileFolder;
std::string VolatileName;
std::int32_t ChosenLanguage = 0;

void ResetSharedState() {
  // Handles are overwritten here, not closed, and MemoryOutput below is not freed; whoever owns
  // them must release them before the reset. ModuleInstance and the text catalogues are not
  // assigned here.
  ArchiveHandle = InvalidFile;
  OutputHandle = InvalidFile;
  OutputName.clear();
  ExePath.clear();
  MemoryOutput = nullptr;
  CompressedLeft = 0;
  UncompressedLeft = 0;
  CurrentEntry = ArchiveEntry{};
  ReleaseEntryList();
  ArchiveBase = 0;
  SystemImageList = nullptr;
  MainDialogWindow = nullptr;
  Header = SfxHeader{};
  ArchiveStart = 0;
  SpanMode = 0;
  Caption.clear();
  DestinationSpec.clear();
  RunCommand.clear();
  DestinationFallback.clear();
  StartMessage.clear();
  DestinationFolder.clear();
  VolatileCreated = false;
  VolatileFolder.clear();
  VolatileName.clear();
  ChosenLanguage = 0;
  RunningCrc = 0;
  CryptKeys[0] = CryptKeys[1] = CryptKeys[2] = 0;
  Password.clear();
  TargetPath.clear();
  CancelRequested = false;
  // The starting value is -1 rather than 0, unlike the counters around it.
  CurrentVolume = -1;
  SpanCopyPath.clear();
  SpanCopyHandle = InvalidFile;
  Switches = CommandLineSwitches{};
  ErrorBoxShown = false;
  AnsweredDiskPrompt = 0;
  CommandExitCode = 0;
}
