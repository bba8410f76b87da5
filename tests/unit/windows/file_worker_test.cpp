// Extraction runs whose files are closed by the file-system worker: a close that fails, or that is
// held, through the worker's test seam. The runs are silent with a run log, so that the order in
// which the run shows things can be read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "dialogs/FWSFXDialogs19.h"
#include "dialogs/file_list_win.h"
#include "extract/extraction_driver_win.h"
#include "extract/file_worker_win.h"
#include "resources/dialog_ids.h"
#include "startup/command_line.h"
#include "startup/file_access.h"
#include "strings/run_log.h"
#include "strings/text_blocks.h"
#include "support/core_test.h"
#include "support/dialog_test.h"
#include "support/dialog_windows.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

std::string ReadLog(const std::string& path) {
  const Bytes bytes = ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Set by the held close and by the GUI thread's waits; the releasing thread waits for both.
HANDLE Held, Release, GuiWaits;

bool CloseFailingA(FileHandle handle, const std::string& name) {
  return CloseHandle(reinterpret_cast<HANDLE>(handle)) && !name.ends_with("\\a.txt");
}

bool CloseHoldingA(FileHandle handle, const std::string& name) {
  if (name.ends_with("\\a.txt")) {
    SetEvent(Held);
    WaitForSingleObject(Release, INFINITE);
  }
  return CloseHandle(reinterpret_cast<HANDLE>(handle)) != 0;
}

void SignalGuiWaits() { SetEvent(GuiWaits); }

// The releasing thread: once the close of a.txt is held and the GUI thread waits for the worker,
// it looks (the std::function it is given) and lets the close go.
DWORD WINAPI LookWhenTheGuiWaits(void* look) {
  const HANDLE both[] = {Held, GuiWaits};
  WaitForMultipleObjects(2, both, TRUE, INFINITE);
  (*static_cast<std::function<void()>*>(look))();
  SetEvent(Release);
  return 0;
}

// The main dialog over an archive of a.txt, b.txt and c.txt, extracting into a fresh folder in
// which b.txt exists already; the overwrite policy asks, which a silent run logs as message 18
// and answers by keeping the file.
class FileWorkerTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = TempPath("worker-out");
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    WriteWholeFile(folder_ + "\\b.txt", Bytes{'o', 'l', 'd'});
    DestinationFolder = folder_;
    Header.OverwriteMode = 2;
    Switches.Silent = SilentMode::Hidden;
    log_ = TempPath("worker.log");
    OpenRunLog(log_);
    BuiltZip zip;
    zip.Entries = {{.Name = "a.txt", .Data = "first"},
                   {.Name = "b.txt", .Data = "second"},
                   {.Name = "c.txt", .Data = "third"}};
    OpenOver(zip, "worker.zip");
  }
  void TearDown() override {
    CloseSeam = nullptr;
    WaitSeam = nullptr;
    for (HANDLE* event : {&Held, &Release, &GuiWaits}) {
      if (*event != nullptr) CloseHandle(*event);
      *event = nullptr;
    }
    CloseRunLog(0);
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) DeleteFileA((folder_ + "\\" + name).c_str());
    RemoveDirectoryA(folder_.c_str());
    CoreTest::TearDown();
  }
  // The main dialog over the archive, written as the file name in the temporary folder, with
  // every item selected.
  void OpenOver(const BuiltZip& zip, const std::string& name) {
    const std::string archive = TempPath(name);
    WriteWholeFile(archive, BuildZip(zip));
    CloseHandleChecked(ArchiveHandle);
    ArchiveHandle = OpenFileForReading(archive);
    ASSERT_NE(ArchiveHandle, InvalidFile);
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    dialog_ = CreateDialogParamA(Module(), "MAINDIALOG", nullptr, MainDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    SelectAllItems(dialog_);
  }
  // Holds the close of a.txt until the GUI thread waits for the worker; then the releasing
  // thread looks and lets it go. Returns that thread.
  HANDLE HoldCloseOfA(std::function<void()>& look) {
    for (HANDLE* event : {&Held, &Release, &GuiWaits})
      *event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseSeam = CloseHoldingA;
    WaitSeam = SignalGuiWaits;
    return CreateThread(nullptr, 0, LookWhenTheGuiWaits, &look, 0, nullptr);
  }
  bool Selected(int item) {
    return IsItemSelected(GetDlgItem(dialog_, IDC_FILE_LIST), item);
  }
  // Where in the log the line begins; npos when it is not there.
  std::size_t LogLineAt(const std::string& log, const std::string& line) {
    return log.find(line + "\r\n");
  }

  std::string folder_, log_;
  HWND dialog_ = nullptr;
};

TEST_F(FileWorkerTest, FailedCloseIsReportedForItsEntryBeforeTheNextPromptAndTheRunGoesOn) {
  CloseSeam = CloseFailingA;
  EXPECT_FALSE(ExtractSelectedEntries(dialog_));
  const std::string log = ReadLog(log_);
  const std::size_t cannotClose = LogLineAt(log, "message 3: Cannot close " + folder_ + "\\a.txt");
  const std::size_t prompt = LogLineAt(log, "message 18: " + folder_ + "\\b.txt already exists, overwrite ?");
  const std::size_t written = LogLineAt(log, "written: " + folder_ + "\\c.txt");
  ASSERT_NE(cannotClose, std::string::npos) << log;
  ASSERT_NE(prompt, std::string::npos) << log;
  ASSERT_NE(written, std::string::npos) << log;
  EXPECT_LT(cannotClose, prompt) << log;
  EXPECT_LT(prompt, written) << log;
  EXPECT_EQ(log.find("written: " + folder_ + "\\a.txt"), std::string::npos) << log;
  EXPECT_TRUE(Selected(0)) << "a file that did not close stays to be extracted";
  EXPECT_TRUE(Selected(1)) << "kept";
  EXPECT_FALSE(Selected(2));
  EXPECT_EQ(ReadWholeFile(folder_ + "\\c.txt"), (Bytes{'t', 'h', 'i', 'r', 'd'}));
}

// The worker hands SetFileTime a time of 0 for each time the entry does not give (here all three:
// the archive's DOS date 0 is no date), which leaves that time as the system set it: not 1601.
TEST_F(FileWorkerTest, TimesTheEntryDoesNotGiveStayAsTheSystemSetThem) {
  EXPECT_FALSE(ExtractSelectedEntries(dialog_));  // b.txt kept
  const HANDLE file = CreateFileA((folder_ + "\\a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME times[3] = {};
  EXPECT_TRUE(GetFileTime(file, &times[0], &times[1], &times[2]));
  CloseHandle(file);
  constexpr std::uint64_t Year2000 = 125911584000000000;  // 100 ns since 1601
  for (const FILETIME& time : times)
    EXPECT_GT((std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime, Year2000);
}

// The close is let go only once the GUI thread waits for the worker: had the run shown the prompt
// without waiting, the prompt would be in the log by then (the run waits at its end at the
// latest).
TEST_F(FileWorkerTest, HeldCloseDelaysTheNextEntrysPromptUntilReleased) {
  bool promptSeen = true;
  std::function<void()> look = [&] {
    promptSeen = ReadLog(log_).find("message 18:") != std::string::npos;
  };
  const HANDLE releaser = HoldCloseOfA(look);
  ASSERT_NE(releaser, nullptr);

  EXPECT_FALSE(ExtractSelectedEntries(dialog_));  // b.txt kept
  WaitForSingleObject(releaser, INFINITE);
  EXPECT_FALSE(promptSeen) << "the prompt waited for the earlier file's close";
  const std::string log = ReadLog(log_);
  const std::size_t written = LogLineAt(log, "written: " + folder_ + "\\a.txt");
  const std::size_t prompt = LogLineAt(log, "message 18: " + folder_ + "\\b.txt already exists, overwrite ?");
  ASSERT_NE(written, std::string::npos) << log;
  EXPECT_LT(written, prompt) << log;
  EXPECT_FALSE(Selected(0));
  EXPECT_TRUE(Selected(1));
  EXPECT_FALSE(Selected(2));
  CloseHandle(releaser);
}

TEST_F(FileWorkerTest, SamePathTwiceIsWrittenAgainOnlyOnceItsFirstCopyIsClosed) {
  BuiltZip zip;
  zip.Entries = {{.Name = "a.txt", .Data = "first"}, {.Name = "a.txt", .Data = "second copy"}};
  OpenOver(zip, "twice.zip");
  Header.OverwriteMode = 0;
  // The size of a.txt when the GUI thread first waits for the worker (its contents cannot be
  // read while the held handle is open).
  DWORD seen = 0;
  std::function<void()> look = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA((folder_ + "\\a.txt").c_str(), GetFileExInfoStandard, &data);
    seen = data.nFileSizeLow;
  };
  const HANDLE reader = HoldCloseOfA(look);
  ASSERT_NE(reader, nullptr);

  EXPECT_TRUE(ExtractSelectedEntries(dialog_));
  WaitForSingleObject(reader, INFINITE);
  EXPECT_EQ(seen, 5u) << "the second copy waited for the first's close";
  const Bytes second = {'s', 'e', 'c', 'o', 'n', 'd', ' ', 'c', 'o', 'p', 'y'};
  EXPECT_EQ(ReadWholeFile(folder_ + "\\a.txt"), second);
  CloseHandle(reader);
}
}  // namespace
