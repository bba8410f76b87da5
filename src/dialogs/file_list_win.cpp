#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "archive/entry_list.h"
#include "dialogs/file_list.h"
#include "dialogs/file_list_win.h"
#include "resources/dialog_ids.h"
#include "startup/path_helpers.h"
#include "startup/sfx_header.h"
#include "strings/FWSFXStrings19.h"

namespace {
HWND KeptDialog;
HWND KeptList;

// The kept handle serves only the dialog it was taken from. Otherwise the control is looked up, so
// these functions also work outside a fill.
HWND ListOf(HWND dialog) {
  return dialog == KeptDialog && KeptList != nullptr ? KeptList : GetDlgItem(dialog, IDC_FILE_LIST);
}

// The shell is asked for an icon by name and attributes only, so its answer depends on the
// extension and the attribute alone: each pair is asked once and the answer kept for the run,
// in a small open-addressed table. An extension too long for a slot, or a full table, just asks
// the shell again.
constexpr int IconSlots = 128;
// One byte of the slot is left for the terminating zero.
constexpr std::size_t LongestCachedExtension = 15;
struct IconAnswer {
  DWORD Attribute;  // 0: a free slot
  int Icon;
  char Extension[LongestCachedExtension + 1];  // from the last dot of the name on, or empty
};
// Static storage starts zeroed, so all slots begin free. Zero can mark a free slot because the
// attributes passed in, directory or normal, are never zero.
IconAnswer IconAnswers[IconSlots];

int AskShellForIcon(const std::string& component, DWORD attribute) {
  SHFILEINFOA info = {};
  SHGetFileInfoA(component.c_str(), attribute, &info, sizeof info,
                 SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
  return info.iIcon;
}

// Probing starts at the hashed slot and wraps round, from 127 to 0. Slots are never emptied, so
// reaching a free one proves that the pair has not been stored yet. The comparison is
// case-sensitive: .TXT and .txt take a slot each.
int SmallIconOf(const std::string& component, DWORD attribute) {
  const std::size_t dot = component.rfind('.');
  const char* extension = dot == std::string::npos ? "" : component.c_str() + dot;
  const std::size_t length = std::strlen(extension);
  if (length > LongestCachedExtension) return AskShellForIcon(component, attribute);
  unsigned hash = attribute;
  for (std::size_t i = 0; i < length; ++i) hash = hash * 31 + static_cast<unsigned char>(extension[i]);
  for (int probe = 0; probe < IconSlots; ++probe) {
    IconAnswer& slot = IconAnswers[(hash + probe) % IconSlots];
    if (slot.Attribute == 0) {
      slot.Attribute = attribute;
      slot.Icon = AskShellForIcon(component, attribute);
      std::memcpy(slot.Extension, extension, length + 1);
      return slot.Icon;
    }
    if (slot.Attribute == attribute && std::strcmp(slot.Extension, extension) == 0) return slot.Icon;
  }
  return AskShellForIcon(component, attribute);
}
}  // namespace

void AddListColumn(HWND dialog, int index, const std::string& text, int width, int format) {
  LVCOLUMNA column = {};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = format;
  column.cx = width;
  column.pszText = const_cast<char*>(text.c_str());
  column.iSubItem = index;
  SendMessageA(ListOf(dialog), LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(&column));
}

HWND KeepFileList(HWND dialog) {
  KeptList = GetDlgItem(dialog, IDC_FILE_LIST);
  KeptDialog = dialog;
  return KeptList;
}

void ForgetFileList() { KeptList = KeptDialog = nullptr; }

void SetListRedraw(HWND list, bool redraw) { SendMessageA(list, WM_SETREDRAW, redraw, 0); }

void BeginListFill(HWND dialog) { SetListRedraw(KeepFileList(dialog), false); }

// The redraw comes first, while the kept handle still saves the lookup.
void EndListFill(HWND dialog) {
  SetListRedraw(ListOf(dialog), true);
  ForgetFileList();
}

void AddListItem(WindowHandle dialog, const std::string& name, const ArchiveEntry& record,
                 bool isFolder) {
  // A folder's name ends in a backslash, which has to go before the last component is taken.
  const std::string component = NameOfPath(isFolder ? StripTrailingBackslashes(name) : name);
  const int icon = SmallIconOf(component, isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
  // The record is stored before the row exists because the row carries its index.
  const std::int32_t index = AppendEntry(record);

  HWND list = ListOf(static_cast<HWND>(dialog));
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  // An index beyond the end makes the list view append the row. The message returns the real
  // position, which the size column below needs.
  item.iItem = 0x7FFFFFFF;
  item.pszText = const_cast<char*>(name.c_str());
  item.iImage = icon;
  item.lParam = index;
  item.state = (Header.Options & OptionChooseFiles) ? LVIS_SELECTED : 0;
  item.stateMask = LVIS_SELECTED;
  const int position =
      static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));

  const std::string size = NumberText(0, record.UncompressedSize);
  LVITEMA sizeItem = {};
  sizeItem.mask = LVIF_TEXT;
  sizeItem.iItem = position;
  sizeItem.iSubItem = 1;
  sizeItem.pszText = const_cast<char*>(size.c_str());
  SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&sizeItem));
}

void GetItemEntry(HWND dialog, int index, ArchiveEntry& record, std::string& text) {
  HWND list = ListOf(dialog);
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  record = Entries[item.lParam];

  char buffer[3 * 520 + 1];  // 520 characters, at three bytes each in UTF-8
  LVITEMA textItem = {};
  textItem.iSubItem = 0;
  textItem.pszText = buffer;
  textItem.cchTextMax = sizeof buffer;
  const LRESULT length = SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(index),
                                      reinterpret_cast<LPARAM>(&textItem));
  text.assign(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

namespace {
void SetSelection(HWND dialog, int index, UINT state) {
  LVITEMA item = {};
  item.state = state;
  item.stateMask = LVIS_SELECTED;
  SendMessageA(ListOf(dialog), LVM_SETITEMSTATE, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(&item));
}
}  // namespace

void DeselectItem(HWND dialog, int index) { SetSelection(dialog, index, 0); }

void SelectAllItems(HWND dialog) {
  const HWND list = ListOf(dialog);
  SetListRedraw(list, false);
  // Index -1 addresses all rows with one message, and redrawing is off so that they do not repaint
  // one by one.
  SetSelection(dialog, -1, LVIS_SELECTED);
  SetListRedraw(list, true);
}

bool IsItemSelected(HWND list, int index) {
  return SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_SELECTED) &
         LVIS_SELECTED;
}

// Scrolls to the selected row with the lowest index, and leaves the list where it is when none is
// selected. FALSE asks for the whole row to be visible, not just a part of it.
void ShowFirstSelected(HWND list) {
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (IsItemSelected(list, i)) {
      SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), FALSE);
      return;
    }
  }
}
