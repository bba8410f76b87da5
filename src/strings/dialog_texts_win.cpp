#include <windows.h>

#include "strings/FWSFXStrings19.h"
#include "strings/dialog_texts.h"
#include "resources/dialog_ids.h"

const DialogTextRow DialogTextTable[] = {
    {DialogMain, 0, 50},
    {DialogMain, IDOK, 34},
    {DialogMain, IDCANCEL, 35},
    {DialogMain, IDC_ABOUT, 36},
    {DialogMain, IDC_FILES_LABEL, 37},
    {DialogMain, IDC_OVERWRITE_GROUP, 38},
    {DialogMain, IDC_FOLDER_LABEL, 40},
    {DialogMain, IDC_SHOW_FILES, 39},
    {DialogMain, IDC_CONFIRM, 41},
    {DialogMain, IDC_KEEP_EXISTING, 42},
    {DialogMain, IDC_OVERWRITE, 43},
    {DialogMain, IDC_ONLY_NEWER, 76},
    {DialogFileExists, 0, 51},
    {DialogFileExists, IDOK, 44},
    {DialogFileExists, IDCANCEL, 46},
    {DialogFileExists, IDC_DONT_ASK, 47},
    {DialogPassword, 0, 52},
    {DialogPassword, IDOK, 48},
    {DialogPassword, IDCANCEL, 49},
    {DialogLanguages, 0, 50},
    {DialogLanguages, IDOK, 48},
    {DialogLanguages, IDCANCEL, 35},
    {DialogLanguages, IDC_LANGUAGE_LABEL, 53},
    {DialogLicence, 0, 73},
    {DialogLicence, IDOK, 74},
    {DialogLicence, IDCANCEL, 75},
    {0, 0, 0},
};

void ApplyDialogTexts(WindowHandle dialog, std::uint8_t dialogNumber) {
  const HWND window = static_cast<HWND>(dialog);
  for (const DialogTextRow* row = DialogTextTable; row->Dialog != 0; ++row) {
    if (row->Dialog > dialogNumber) break;
    if (row->Dialog != dialogNumber) continue;
    const std::string text = MessageText(row->Message);
    if (text.empty()) continue;
    if (row->Control == 0)
      SetWindowTextA(window, text.c_str());
    else
      SetControlText(dialog, row->Control, text.c_str());
  }
}

void SetControlText(WindowHandle dialog, int control, const char* text) {
  SetWindowTextA(GetDlgItem(static_cast<HWND>(dialog), control), text);
}

std::string ReadEditText(WindowHandle dialog) {
  const HWND edit = GetDlgItem(static_cast<HWND>(dialog), IDC_TEXT);
  // WM_GETTEXTLENGTH is what GetWindowTextLengthA sends, and GetWindowTextA on the control is
  // what GetDlgItemTextA does: the stub imports neither.
  // The length may count characters, not bytes: a character takes up to three bytes in UTF-8.
  const auto length = static_cast<std::size_t>(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0));
  std::string text(length * 3 + 1, '\0');
  GetWindowTextA(edit, &text[0], static_cast<int>(text.size()));
  text.resize(text.find('\0'));
  return text;
}
