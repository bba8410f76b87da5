#include "dialogs/after_extraction_win.h"

// No action is started yet: the run command and its check box come here.
void AfterCompleteExtraction(HWND) {}
