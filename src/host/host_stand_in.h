// The host build's stand-in for Windows: POSIX files, message boxes recorded and answered from
// a script, and the end of the process raised to the caller as ProgramEnded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "startup/FWSFXVars19.h"

struct RecordedBox {
  std::string Text;
  std::string Caption;
  unsigned Style;
};

// Every box shown, in order; answers are taken from BoxAnswers (IDOK when it is empty).
extern std::vector<RecordedBox> RecordedBoxes;
extern std::deque<int> BoxAnswers;

// Times set on files, in order: the three FILETIMEs, or an MS-DOS date and time (the rest 0).
struct RecordedTime {
  FileHandle File;
  std::uint64_t Created, Accessed, Modified;
  std::uint32_t DosDateTime;
};
extern std::vector<RecordedTime> RecordedTimes;

// The volume label every drive reports; empty: it cannot be read.
extern std::string DriveLabel;

// Raised where the program would end the process.
struct ProgramEnded {
  int ExitCode;
};

// Items the file list was given, in order, and how often the volume set was prepared.
struct ListedItem {
  std::string Name;
  int Index;  // into Entries
  bool IsFolder;
};
extern std::vector<ListedItem> ListedItems;
extern int VolumeSetPrepared;

// The password prompt: each prompt takes the next answer (an empty one, or none left, is
// Cancel) and is counted, as are the signals of a wrong password. PendingMessages, when set, runs
// wherever the program handles its pending messages.
extern std::deque<std::string> PasswordAnswers;
extern int PasswordPrompts;
extern int WrongPasswordSignals;
extern std::function<void()> PendingMessages;

// When set, AllocateBlock refuses every block whose size it holds true for, as a heap that is
// short of memory would.
extern std::function<bool(std::size_t)> RefuseBlock;

// Opens a file for reading (InvalidFile on failure), or creates it for writing.
FileHandle OpenHostFile(const std::string& path);
FileHandle CreateHostFile(const std::string& path);

// Clears what the stand-in recorded and the answers it was given.
void ResetStandIn();
