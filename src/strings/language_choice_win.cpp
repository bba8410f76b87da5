#include "strings/language_choice.h"

#include "resources/dialog_ids.h"
#include "startup/command_line.h"
#include "startup/little_endian.h"
#include "strings/dialog_texts.h"
#include "strings/message_ids.h"
#include "strings/text_blocks.h"

namespace {
constexpr LANGID UsEnglish = 0x0409;
// Byte buffers that hold UTF-8 where that code page is in force, three bytes for each UTF-16
// unit: a native name of up to 120 units with its NUL, a typed text of up to 199 characters.
constexpr int NativeNameSize = 3 * 120;
constexpr int TypedTextSize = 3 * 199 + 1;

// The language id of language number n, 0 when the stub has no such block.
unsigned BlockLanguage(int n) {
  std::uint32_t size = 0;
  const std::uint8_t* block = FindTextResource(DefaultTextsResource + n, size);
  return block != nullptr && size >= 2 ? LittleU16(block) : 0;
}

bool SamePrimaryLanguage(unsigned a, unsigned b) { return ((a ^ b) & 0x3FF) == 0; }

// The language number of the block that matches the user's language exactly, else of the last
// one that matches it by primary language; -1 when none does or the user's language is US English.
int PreselectedLanguage() {
  const LANGID user = GetUserDefaultLangID();
  int preselected = -1;
  if (user == UsEnglish) return preselected;
  for (int n = 1; const unsigned language = BlockLanguage(n); ++n) {
    if (language == user) return n;
    if (SamePrimaryLanguage(language, user)) preselected = n;
  }
  return preselected;
}

// The language number of the entry whose text is typed in the combo box; among equal texts the
// earliest language, the default last.
int TypedLanguage(HWND list) {
  char text[TypedTextSize] = {};
  GetWindowTextA(list, text, TypedTextSize);
  const LRESULT entry = SendMessageA(list, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(text));
  return entry == CB_ERR ? -1 : static_cast<int>(SendMessageA(list, CB_GETITEMDATA, entry, 0));
}
}  // namespace

void FillLanguageList(HWND list) {
  if (list == nullptr) return;
  const LANGID user = GetUserDefaultLangID();
  LRESULT selected = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Default (US)"));
  for (int n = 1; const unsigned language = BlockLanguage(n); ++n) {
    char name[NativeNameSize];
    // In the ANSI code page in force, not in the language's own.
    if (GetLocaleInfoA(language, LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP, name,
                       NativeNameSize) == 0)
      continue;
    const LRESULT entry = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(list, CB_SETITEMDATA, entry, n);
    if (SamePrimaryLanguage(language, user)) selected = entry;
  }
  SendMessageA(list, CB_SETCURSEL, selected, 0);
}

INT_PTR CALLBACK LanguageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // The close box comes as command 2 from the dialog manager.
  if (message == WM_INITDIALOG) {
    ApplyDialogTexts(dialog, DialogLanguages);
    SetWindowTextA(dialog, MessageText(MsgDefaultCaption).c_str());
    FillLanguageList(GetDlgItem(dialog, IDC_LANGUAGE_LIST));
    // A silent run takes what OK would take; a dialog ended here is never shown.
    if (Switches.Silent != SilentMode::Off) SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  } else if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    ChosenLanguage = LOWORD(wParam) == IDOK ? TypedLanguage(GetDlgItem(dialog, IDC_LANGUAGE_LIST)) : 0;
    EndDialog(dialog, LOWORD(wParam));
  }
  return 0;
}

int PreloadLanguage() {
  const int preselected = PreselectedLanguage();
  if (preselected > 0) LoadTextBlock(LanguageCatalogue, DefaultTextsResource + preselected);
  return preselected;
}

void ChooseLanguage() {
  FreeTextBlock(LanguageCatalogue);
  if (BlockLanguage(1) == 0) return;
  const int preselected = PreloadLanguage();
  if (DialogBoxParamA(static_cast<HINSTANCE>(ModuleInstance), "LANGS", nullptr,
                      LanguageDialogProc, 0) == IDCANCEL)
    EndProgram(0);
  if (ChosenLanguage == preselected) return;
  if (ChosenLanguage > 0)
    LoadTextBlock(LanguageCatalogue, DefaultTextsResource + ChosenLanguage);
  else
    FreeTextBlock(LanguageCatalogue);
}
