// What the test driver reads of a list view in another process.
#include "list_view.h"

#include <commctrl.h>

#include "json_text.h"
#include "window_search.h"

namespace {

// Longest item text read back, in UTF-16 units (names of the stub's list stay below 521).
constexpr int TextRoom = 1024;

// A message to the other process's control, with the driver's usual timeout; 0 when it does not
// answer.
LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, CrossProcessTimeoutMs, &result))
    return 0;
  return static_cast<LRESULT>(result);
}

// An LVITEMW and its text buffer, allocated in the process that owns the list view.
class RemoteItem {
 public:
  explicit RemoteItem(HWND list) {
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process_)
      block_ = static_cast<BYTE*>(
          VirtualAllocEx(process_, nullptr, sizeof(LVITEMW) + TextRoom * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  }
  ~RemoteItem() {
    if (block_) VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteItem(const RemoteItem&) = delete;
  RemoteItem& operator=(const RemoteItem&) = delete;

  bool Usable() const { return block_ != nullptr; }

  // The text of the item's column through LVM_GETITEMTEXTW; false when the process's memory
  // cannot be written or read.
  bool Text(HWND list, int item, int column, std::wstring& text) {
    wchar_t* remoteText = reinterpret_cast<wchar_t*>(block_ + sizeof(LVITEMW));
    LVITEMW request = {};
    request.iSubItem = column;
    request.pszText = remoteText;
    request.cchTextMax = TextRoom;
    if (!WriteProcessMemory(process_, block_, &request, sizeof request, nullptr)) return false;
    LRESULT length = Ask(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(block_));
    text.assign(length > 0 ? size_t(length) : 0, L'\0');
    return length <= 0 || ReadProcessMemory(process_, remoteText, text.data(), text.size() * sizeof(wchar_t), nullptr);
  }

 private:
  HANDLE process_ = nullptr;
  BYTE* block_ = nullptr;
};

}  // namespace

std::string DescribeListView(HWND list, bool countOnly) {
  int count = int(Ask(list, LVM_GETITEMCOUNT, 0, 0));
  std::string result = "{\"count\": " + std::to_string(count);
  if (countOnly) return result + "}";
  RemoteItem remote(list);
  if (!remote.Usable()) return "{\"error\": \"no memory for the item texts in the list's process\"}";
  HWND header = reinterpret_cast<HWND>(Ask(list, LVM_GETHEADER, 0, 0));
  int columns = header ? int(Ask(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  result += ", \"items\": [";
  for (int item = 0; item < count; ++item) {
    result += item ? ", {\"texts\": [" : "{\"texts\": [";
    for (int column = 0; column < columns; ++column) {
      std::wstring text;
      if (!remote.Text(list, item, column, text)) return "{\"error\": \"cannot read the item texts\"}";
      result += (column ? ", " : "") + Quoted(text);
    }
    bool selected = Ask(list, LVM_GETITEMSTATE, item, LVIS_SELECTED) & LVIS_SELECTED;
    result += std::string("], \"selected\": ") + JsonBool(selected) + "}";
  }
  return result + "]}";
}
