// Texts of the dialog templates from the message catalogue.
#pragma once

#include <cstdint>
#include <string>

#include "startup/FWSFXVars19.h"

// Dialog numbers of the rows below.
constexpr std::uint8_t DialogMain = 1;       // MAINDIALOG
constexpr std::uint8_t DialogFileExists = 2; // FILEEXIST
constexpr std::uint8_t DialogPassword = 3;   // PASSWD
constexpr std::uint8_t DialogLanguages = 4;  // LANGS
constexpr std::uint8_t DialogLicence = 5;    // LICENCE

// One text of a dialog: control 0 is the dialog's own title. The control comes last, so that a
// row takes 4 bytes without padding.
struct DialogTextRow {
  std::uint8_t Dialog;
  std::uint8_t Message;
  std::uint16_t Control;
};

// Rows sorted by dialog number, closed by a row with dialog number 0.
extern const DialogTextRow DialogTextTable[];

// Sets the title and control texts of the dialog from its rows; a message without text leaves
// the template's text.
void ApplyDialogTexts(WindowHandle dialog, std::uint8_t dialogNumber);

// Sets the text of the dialog's control (what SetDlgItemTextA does, which the stub does not
// import).
void SetControlText(WindowHandle dialog, int control, const char* text);

// The text of the dialog's edit 201, cut at its first NUL.
std::string ReadEditText(WindowHandle dialog);
