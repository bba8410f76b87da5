// The choice of language at start-up, when the stub carries texts in further languages
// (resources 129, 130, ...; language number n is resource 128 + n, 0 the default texts).
#pragma once

#include <windows.h>

// Preloads the block that best matches the user's language, shows LANGS and installs the chosen
// block as LanguageCatalogue (none for the default texts). Without resource 129 it shows nothing.
// Cancelling the dialog ends the program with exit code 0.
void ChooseLanguage();

// Loads the block that matches the user's language exactly, else the last one of its primary
// language, as LanguageCatalogue; gives its language number, -1 when there is none (or the user's
// language is US English) and nothing is loaded.
int PreloadLanguage();

// The procedure of LANGS: OK sets ChosenLanguage to the language number of the typed or chosen
// entry (-1 when the text names none); Cancel and the close box set it to 0 and end with 2. In a
// silent run the dialog ends with OK as it opens, before it is shown, on the entry it preselects.
INT_PTR CALLBACK LanguageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// "Default (US)" and the native name of every language block, each entry carrying its language
// number as item data; selects the last block of the user's primary language (else the
// default). A block whose language has no native name gets no entry.
void FillLanguageList(HWND list);
