// The file list as the main dialog fills it: every item carries the shell's small icon for its
// name and attribute, also when many items share an extension and the answer is reused.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include "archive/entry_list.h"
#include "dialogs/FWSFXDialogs19.h"
#include "resources/dialog_ids.h"
#include "startup/os_access.h"
#include "startup/sfx_header.h"
#include "strings/text_blocks.h"
#include "support/core_test.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

int ShellIcon(const char* component, DWORD attribute) {
  SHFILEINFOA info = {};
  SHGetFileInfoA(component, attribute, &info, sizeof info,
                 SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
  return info.iIcon;
}

int ItemImage(HWND list, int index) {
  LVITEMA item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = index;
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

class FileListTest : public CoreTest {
 protected:
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    CoreTest::TearDown();
  }
  HWND dialog_ = nullptr;
};

TEST_F(FileListTest, EachItemCarriesTheShellsIconForItsLastComponentAndAttribute) {
  struct Row {
    const char* Entry;      // as the archive names it
    const char* Component;  // what the shell is asked about
    DWORD Attribute;
  };
  const Row rows[] = {
      {"a.txt", "a.txt", FILE_ATTRIBUTE_NORMAL},
      {"docs/b.txt", "b.txt", FILE_ATTRIBUTE_NORMAL},  // the answer for .txt again
      {"setup.exe", "setup.exe", FILE_ATTRIBUTE_NORMAL},
      {"README", "README", FILE_ATTRIBUTE_NORMAL},  // no extension: the generic icon
      {"docs/", "docs", FILE_ATTRIBUTE_DIRECTORY},
      {"docs/deeper.txt/", "deeper.txt", FILE_ATTRIBUTE_DIRECTORY},  // a folder, not a .txt file
      {"c.txt", "c.txt", FILE_ATTRIBUTE_NORMAL},
      {"long.an-extension-longer-than-a-slot", "long.an-extension-longer-than-a-slot",
       FILE_ATTRIBUTE_NORMAL},
      {"again.an-extension-longer-than-a-slot", "again.an-extension-longer-than-a-slot",
       FILE_ATTRIBUTE_NORMAL},
  };
  BuiltZip zip;
  for (const Row& row : rows) zip.Entries.push_back({.Name = row.Entry});
  const std::string path = TempPath("icons.zip");
  WriteWholeFile(path, BuildZip(zip));
  ModuleInstance = GetModuleHandleA(nullptr);
  ASSERT_EQ(LoadTextBlock(DefaultCatalogue, DefaultTextsResource), 0x0409);
  ArchiveHandle = OpenFileForReading(path);
  ASSERT_NE(ArchiveHandle, InvalidFile);
  Header.Options = OptionFolders;

  dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), "MAINDIALOG", nullptr, MainDialogProc, 0);
  ASSERT_NE(dialog_, nullptr);
  const HWND list = GetDlgItem(dialog_, IDC_FILE_LIST);
  ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(std::size(rows)));
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i)
    EXPECT_EQ(ItemImage(list, i), ShellIcon(rows[i].Component, rows[i].Attribute)) << rows[i].Entry;
  EXPECT_NE(ShellIcon("docs", FILE_ATTRIBUTE_DIRECTORY), ShellIcon("a.txt", FILE_ATTRIBUTE_NORMAL))
      << "the shell gives folders and text files the same icon; the rows above show nothing";
}

}  // namespace
