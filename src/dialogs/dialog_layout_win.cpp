#include "dialogs/dialog_layout_win.h"

void AdjustVertical(HWND window, bool moveTop, int units) {
  if (window == nullptr) return;
  const int pixels = MulDiv(units, HIWORD(GetDialogBaseUnits()), 8);
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  placement.rcNormalPosition.bottom += pixels;
  if (moveTop) placement.rcNormalPosition.top += pixels;
  // The placement's show state would show a window not yet shown, such as the dialog while it
  // initialises.
  if (!(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE)) placement.showCmd = SW_HIDE;
  SetWindowPlacement(window, &placement);
}
