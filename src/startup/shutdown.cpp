#include "startup/shutdown.h"

#include "startup/file_access.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

namespace {
void FreeCatalogue(CatalogueBlock& block) {
  FreeBlock(block.Bytes);
  block = CatalogueBlock{};
}
}  // namespace

void ReleaseAll() {
  if (!CloseHandleChecked(ArchiveHandle)) ReportError(nullptr, MsgCannotClose, ExePath);
  if (!CloseHandleChecked(OutputHandle)) ReportError(nullptr, MsgCannotClose, OutputName);
  // Languages first: the boxes above still found their texts.
  FreeCatalogue(LanguageCatalogue);
  FreeCatalogue(DefaultCatalogue);
}

void EndProgram(int exitCode) {
  ReleaseAll();
  TerminateProgram(exitCode);
}
