#include <windows.h>

#include "strings/FWSFXStrings19.h"
#include "strings/dialog_texts.h"
#include "resources/dialog_ids.h"

const DialogTextRow DialogTextTable[] = {
    {DialogMain, 50, 0},
    {DialogMain, 34, IDOK},
    {DialogMain, 35, IDCANCEL},
    {DialogMain, 36, IDC_ABOUT},
    {DialogMain, 37, IDC_FILES_LABEL},
    {DialogMain, 38, IDC_OVERWRITE_GROUP},
    {DialogMain, 40, IDC_FOLDER_LABEL},
    {DialogMain, 39, IDC_SHOW_FILES},
    {DialogMain, 41, IDC_CONFIRM},
    {DialogMain, 42, IDC_KEEP_EXISTING},
    {DialogMain, 43, IDC_OVERWRITE},
    {DialogMain, 76, IDC_ONLY_NEWER},
    {DialogFileExists, 51, 0},
    {DialogFileExists, 44, IDOK},
    {DialogFileExists, 46, IDCANCEL},
    {DialogFileExists, 47, IDC_DONT_ASK},
    {DialogPassword, 52, 0},
    {DialogPassword, 48, IDOK},
    {DialogPassword, 49, IDCANCEL},
    {DialogLanguages, 50, 0},
    {DialogLanguages, 48, IDOK},
    {DialogLanguages, 35, IDCANCEL},
    {DialogLanguages, 53, IDC_LANGUAGE_LABEL},
    {DialogLicence, 73, 0},
    {DialogLicence, 74, IDOK},
    {DialogLicence, 75, IDCANCEL},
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
