/*
 * Decides whether the configured command runs and reports a failed start, with a message of its
 * own for an INF file.
 */
#include "dialogs/after_extraction_win.h"

#include "actions/after_extraction.h"
#include "resources/dialog_ids.h"
#include "startup/FWSFXVars19.h"
#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

void AfterCompleteExtraction(HWND dialog) {
  // BM_GETCHECK is what IsDlgButtonChecked sends; the stub does not import it.
  if ((Header.Options & OptionOfferRun) &&
      SendDlgItemMessageA(dialog, IDC_RUN_AFTER, BM_GETCHECK, 0, 0) != BST_CHECKED)
    return;
  // A result below 32 counts as failure; an empty command is neither run nor reported.
  if (!RunCommand.empty() && RunAfterExtraction() < 32)
    ShowError(dialog, AfterExtractionFailure(),
              IsInfFile(CommandPart(1)) ? MsgCouldNotInstall : MsgCouldNotRun);
}
