#include "startup/shutdown.h"

#include "archive/entry_list.h"
#include "extract/extract_entry.h"
#include "extract/spanned_volumes.h"
#include "startup/file_access.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"
#include "strings/run_log.h"
#include "strings/text_blocks.h"

void ReleaseAll() {
  // The files handed over to the file-system worker are closed, and a failure shown, first: also
  // when the program ends from within an outcome being applied (a failed write).
  ApplyFinishedFiles(-1);
  ReleaseEntryList();
  // While an entry of a spanned set is extracted, the archive is its temporary copy: one handle.
  if (SpanCopyHandle == ArchiveHandle) SpanCopyHandle = InvalidFile;
  if (!CloseHandleChecked(ArchiveHandle)) ReportError(nullptr, MsgCannotClose, ExePath);
  if (!CloseHandleChecked(SpanCopyHandle)) ReportError(nullptr, MsgCannotClose, SpanCopyPath);
  if (!SpanCopyPath.empty()) DeletePath(SpanCopyPath);
  if (!CloseHandleChecked(OutputHandle)) ReportError(nullptr, MsgCannotClose, OutputName);
  // Languages first: the boxes above still found their texts.
  FreeTextBlock(LanguageCatalogue);
  FreeTextBlock(DefaultCatalogue);
}

void EndProgram(int exitCode) {
  ReleaseAll();
  CloseRunLog(exitCode);
  TerminateProgram(exitCode);
}
