#include "dialogs/after_extraction_win.h"

#include "actions/after_extraction.h"
#include "resources/dialog_ids.h"
#include "startup/FWSFXVars19.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

void AfterCompleteExtraction(HWND dialog) {
  if ((Header.Options & OptionOfferRun) && IsDlgButtonChecked(dialog, IDC_RUN_AFTER) != BST_CHECKED)
    return;
  if (!RunCommand.empty() && RunAfterExtraction() < 32)
    ShowError(dialog, AfterExtractionFailure(),
              IsInfFile(CommandPart(1)) ? MsgCouldNotInstall : MsgCouldNotRun);
}
