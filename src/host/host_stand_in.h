// The host build's stand-in for Windows: POSIX files, message boxes recorded and answered from
// a script, and the end of the process raised to the caller as ProgramEnded.
#pragma once

#include <deque>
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

// Opens a file for reading (InvalidFile on failure), or creates it for writing.
FileHandle OpenHostFile(const std::string& path);
FileHandle CreateHostFile(const std::string& path);

// Clears the recorded boxes and their answers.
void ResetStandIn();
