// Writing one archive entry to its output file.
#pragma once

#include <string>

#include "archive/archive_entry.h"
#include "extract/decode_outcome.h"
#include "startup/FWSFXVars19.h"

// The full output path of the entry being handled: the destination with a backslash, then the
// entry's list text. It keeps the last value after a run.
extern std::string TargetPath;

// Set once the user has confirmed cancelling; a run stops before its next entry, and an entry
// whose output file is not yet created is not written.
extern bool CancelRequested;

// Writes the entry to outputPath (whose folder exists): checks it and its local header, asks for
// the password of an encrypted entry when the known one does not fit, creates the file with the
// entry's attributes, produces the data with its method's decoder, compares the size and
// CRC-32 and finishes the file (FinishOutputFile: times and close). True when the decoder's
// outcome was Done, the size and CRC matched and the file, as far as is known on return, closed:
// on Windows the close may still be under way, and the run applies its outcome
// (ApplyFinishedFiles). Problems of the entry are reported here (owned by owner): a damaged
// stream, or a size or CRC that differs, as a CRC error (message 14); a decoder without memory
// as message 71; a damaged archive ends the program. passwordRefused is true only when no usable
// password was given; no file is created then. After a CRC error or message 71 the file stays
// as written. The local header is sought at its full 64-bit position. An entry of a spanned set
// waits for its own file's close before its temporary copy is discarded.
bool ExtractEntry(WindowHandle owner, const std::string& outputPath, const ArchiveEntry& entry,
                  bool& passwordRefused);

// Copies the stored data of CurrentEntry (CompressedLeft bytes from the archive's position) to
// OutputHandle, decrypting when the entry is encrypted, and feeds RunningCrc. A short read ends
// the program (message 9), so the outcome is always Done.
DecodeOutcome CopyStored();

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
// Applies, in the order the files were handed over, the outcome of the output files that the
// file-system worker has finished: message 3 for a file that did not close; for the file of a
// written entry that closed, its list item is deselected and logged as written. It waits for
// the oldest file while more than leave are handed over and not yet applied, so with 0 it
// returns when every file is closed and applied. Called before anything of a later entry is
// shown (every box, the prompts, the log's lines), at the end of a run and at the end of the
// process. Inside an outcome it is applying (its box) it does nothing: the later ones follow
// that box; except with a leave below 0, at the end of the process, which applies every file
// left. A file whose write failed ends the program with message 11 and its name. With a leave
// below 0 it first waits until every piece of output handed over is written. The host finishes
// each file at once and has nothing to apply.
void ApplyFinishedFiles(int leave = 0);
