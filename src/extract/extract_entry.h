// Writing one archive entry to its output file.
#pragma once

#include <string>

#include "archive/archive_entry.h"
#include "startup/FWSFXVars19.h"

// The full output path of the entry being handled: the destination with a backslash, then the
// entry's list text. It keeps the last value after a run.
extern std::string TargetPath;

// Set once the user has confirmed cancelling; a run stops before its next entry, and an entry
// whose output file is not yet created is not written.
extern bool CancelRequested;

// Writes the entry to outputPath (whose folder exists): checks it and its local header, asks for
// the password of an encrypted entry when the known one does not fit, creates the file with the
// entry's attributes, copies or inflates the data, sets the times and compares the CRC-32. True
// when the file was written whole with a matching CRC and closed. Problems of the entry are
// reported here (owned by owner); a damaged archive ends the program. passwordRefused is true
// only when no usable password was given; no file is created then. After a CRC error the file
// stays as written. The local header is sought at its full 64-bit position.
bool ExtractEntry(WindowHandle owner, const std::string& outputPath, const ArchiveEntry& entry,
                  bool& passwordRefused);

// Copies the stored data of CurrentEntry (CompressedLeft bytes from the archive's position) to
// OutputHandle, decrypting when the entry is encrypted, and feeds RunningCrc.
void CopyStored();

// The dialog's side of a run (extract_entry_win.cpp; the host stand-in has its own).
//
// Handles every message waiting in the thread's queue, without waiting for more; within 50 ms of
// the last call that did so it returns at once.
void ProcessPendingMessages();
// Shows the PASSWD dialog owned by owner: true after OK, with Password set to what was typed;
// false after Cancel or close, with Password emptied. A silent run shows nothing, logs the
// prompt and gives false.
bool AskPassword(WindowHandle owner);
// The sound of a wrong password.
void SignalWrongPassword();
