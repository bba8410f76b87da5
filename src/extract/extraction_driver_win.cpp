#include "extract/extraction_driver_win.h"

#include <commctrl.h>

#include "dialogs/FWSFXDialogs19.h"
#include "dialogs/file_list_win.h"
#include "extract/entry_time.h"
#include "extract/extract_entry.h"
#include "extract/file_worker_win.h"
#include "extract/spanned_volumes.h"
#include "extract/target_path.h"
#include "resources/dialog_ids.h"
#include "startup/command_line.h"
#include "startup/path_helpers.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"
#include "strings/run_log.h"

namespace {
// The bar repaints at once whenever its position changes, and the list for every item
// deselected, which costs milliseconds under Wine: over many small entries that would be most of
// the run. So the list does not redraw itself during a run; the bar moves at most this often
// (and at the last item, so that it still ends full), and the list is repainted with it when a
// row deselected since its last repaint is on screen, or, for what another window may have
// covered meanwhile, when the last repaint is ListRepaintInterval ago. A whole repaint of the
// list takes tens of milliseconds under Wine, and past its first page a run deselects rows that
// are not shown.
constexpr DWORD ProgressInterval = 250;     // ms
constexpr DWORD ListRepaintInterval = 2000;  // ms

// The folder that the last item went into, made or found in this run: the items of one folder
// do not ask the file system for it again.
std::string KnownFolder;

// The run in progress: its dialog, and the rows deselected since the list was last painted, from
// FirstChanged to LastChanged (none while LastChanged is -1).
HWND RunDialog;
int FirstChanged, LastChanged;

// While an outcome is applied (its box), later ones wait for it.
bool Applying;

// Done: the item counted as done at once (a folder made, a file kept as not newer). Handed: a
// file written and handed over to be closed; its item is applied with the file's outcome.
enum class Outcome { Done, Handed, Kept, EndRun };

// A silent run asks nothing and keeps the file.
bool AskOverwrite(HWND dialog) {
  ApplyFinishedFiles();
  if (Switches.Silent != SilentMode::Off) {
    LogMessage(MsgAlreadyExists, FormatMessageText(MsgAlreadyExists, TargetPath));
    return false;
  }
  return DialogBoxParamA(static_cast<HINSTANCE>(ModuleInstance), "FILEEXIST", dialog,
                         FileExistDialogProc, 0) == IDOK;
}

// Whether a row from first to last (first <= last) is on the list's page.
bool RowsShown(HWND list, int first, int last) {
  const int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
  const int rows = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  return last >= top && first <= top + rows;
}

// For the run log: every item still selected after the run was left.
void LogLeftItems(HWND dialog, HWND list, const std::string& folder, int count) {
  if (!RunLogOpen()) return;
  for (int i = 0; i < count; ++i) {
    if (!IsItemSelected(list, i)) continue;
    ArchiveEntry entry;
    std::string text;
    GetItemEntry(dialog, i, entry, text);
    LogLine("left", (folder + text).c_str());
  }
}

// The item counts as done: it is deselected and logged ("written: PATH", or what the caller
// says).
void MarkDone(int item, const std::string& text, const char* what = "written") {
  DeselectItem(RunDialog, item);
  if (LastChanged < 0) FirstChanged = item;
  LastChanged = item;
  LogLine(what, text.c_str());
}

// The item is done without a file handed over: it follows the files before it.
Outcome DoneAtOnce(int item, const std::string& text, const char* what = "written") {
  ApplyFinishedFiles();
  MarkDone(item, text, what);
  return Outcome::Done;
}

// One selected item, whose full output path is in TargetPath.
Outcome ExtractItem(HWND dialog, int item, const ArchiveEntry& entry) {
  const std::string stripped = StripTrailingBackslashes(TargetPath);
  const bool isFolder = TargetPath.back() == '\\';
  const std::string folder = isFolder ? stripped : FolderOfPath(TargetPath);
  if (folder != KnownFolder) {
    if (!MakeFolderChain(folder)) {
      ReportError(dialog, MsgErrorInDirectory, stripped);
      return isFolder ? Outcome::Kept : Outcome::EndRun;
    }
    KnownFolder = folder;
  }
  if (isFolder) return DoneAtOnce(item, TargetPath);
  // The overwrite policy, for a file that exists: 0 overwrites, 1 keeps it, 4 replaces it only
  // by a newer entry, and every other mode asks.
  if (Header.OverwriteMode != 0 && PathExists(TargetPath)) {
    if (Header.OverwriteMode == 4) {
      // The file stays and counts as done.
      if (!EntryIsNewer(entry, ExistingFileTime(TargetPath)))
        return DoneAtOnce(item, TargetPath + " (not newer)", "kept");
    } else if (Header.OverwriteMode == 1 || !AskOverwrite(dialog))
      return Outcome::Kept;
  }
  bool passwordRefused = false;
  // The item that a written entry's file carries back to ApplyFinishedFiles.
  ExtractingItem = item;
  const bool extracted = ExtractEntry(dialog, TargetPath, entry, passwordRefused);
  if (passwordRefused) return Outcome::EndRun;
  return extracted ? Outcome::Handed : Outcome::Kept;
}
}  // namespace

void ApplyFinishedFiles(int leave) {
  if (Applying && leave >= 0) return;
  Applying = true;
  // At the end of the program no write may go on behind it: it closes OutputHandle next. (The
  // pieces of a file handed over are written before the file is finished anyway.)
  if (leave < 0) WaitForOutputPieces();
  while (const FinishedFile* file = TakeFinishedFile(static_cast<int>(FilesInFlight()) > leave)) {
    if (file->WriteFailed) {
      // The first such file ends the program. Applying stays set: this box comes before the
      // outcomes of later files, which the end of the program applies (with a leave below 0);
      // those count as not written either.
      if (leave >= 0) FatalError(MsgCannotWrite, file->Name.c_str());
    } else if (!file->Closed)
      ReportError(RunDialog, MsgCannotClose, file->Name);
    else if (file->Item >= 0)
      MarkDone(file->Item, file->Name);
  }
  Applying = false;
}

bool ExtractSelectedEntries(HWND dialog) {
  const HWND list = KeepFileList(dialog);
  const HWND progress = GetDlgItem(dialog, IDC_PROGRESS);
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  SendMessageA(progress, PBM_SETRANGE, 0, MAKELPARAM(0, count));
  SendMessageA(progress, PBM_SETPOS, 0, 0);
  CurrentVolume = -1;
  KnownFolder.clear();
  const std::string folder = WithTrailingBackslash(DestinationFolder);
  const std::string inside = FullPathOf(folder);
  DWORD shown = GetTickCount() - ProgressInterval;
  DWORD painted = shown;
  RunDialog = dialog;
  FirstChanged = 0;
  LastChanged = -1;
  SetListRedraw(list, false);

  for (int i = 0; i < count; ++i) {
    ProcessPendingMessages();
    if (CancelRequested) break;
    const DWORD now = GetTickCount();
    if (now - shown >= ProgressInterval || i + 1 == count) {
      SendMessageA(progress, PBM_SETPOS, static_cast<WPARAM>(i + 1), 0);
      if ((LastChanged >= 0 && RowsShown(list, FirstChanged, LastChanged)) ||
          now - painted >= ListRepaintInterval) {
        // Turning redraw on invalidates the list whole; it is painted there and then (as
        // UpdateWindow would, without one more import), with the deselections made meanwhile,
        // since with redraw off again it would not paint its items.
        SetListRedraw(list, true);
        SendMessageA(list, WM_PAINT, 0, 0);
        SetListRedraw(list, false);
        LastChanged = -1;
        painted = now;
      }
      shown = now;
    }
    if (!IsItemSelected(list, i)) continue;
    ArchiveEntry entry;
    std::string text;
    GetItemEntry(dialog, i, entry, text);
    TargetPath.assign(folder).append(text);
    // Nothing is written outside the destination: such an item keeps its selection.
    if (!IsPlainEntryName(text) || !StaysInside(TargetPath, inside)) continue;
    // The same path twice: the file is written again only once its first copy is closed.
    if (PathInFlight(TargetPath)) ApplyFinishedFiles();
    if (ExtractItem(dialog, i, entry) == Outcome::EndRun) break;
  }

  // The run's result counts only closed files: every file handed over is applied first, also
  // after a cancel.
  ApplyFinishedFiles();
  SetListRedraw(list, true);
  LogLeftItems(dialog, list, folder, count);
  ForgetFileList();
  const bool allDone = SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0) == 0;
  if (!allDone) ShowFirstSelected(list);
  return allDone;
}
