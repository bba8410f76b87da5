// Control ids of the dialog templates, shared by FWSFX19.rc and the dialog procedures.
// Buttons 1 and 2 are IDOK and IDCANCEL.
#pragma once

#define IDC_TEXT 201             // MAINDIALOG destination, PASSWD password, FILEEXIST question,
                                 // LICENCE the licence
#define IDC_DONT_ASK 301         // FILEEXIST: make the answer the policy
#define IDC_RUN_AFTER 302        // MAINDIALOG: run the command after extraction
#define IDC_FILE_LIST 401
#define IDC_FILES_LABEL 501
#define IDC_LOWER_LINE 502
#define IDC_FOLDER_LABEL 601
#define IDC_OVERWRITE_GROUP 602
#define IDC_OVERWRITE 701        // radio buttons 701 + overwrite mode
#define IDC_KEEP_EXISTING 702
#define IDC_CONFIRM 703
// 704 stays unused: mode 3, the dialog's own Confirm, checks no button.
#define IDC_ONLY_NEWER 705
#define IDC_PROGRESS 801
#define IDC_LANGUAGE_LIST 901
#define IDC_LANGUAGE_LABEL 903
#define IDC_ABOUT 103
#define IDC_BROWSE 104
#define IDC_SHOW_FILES 105
#define IDC_FILEEXIST_ICON 5102
