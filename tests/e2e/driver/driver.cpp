// The end-to-end test driver: a console program that runs in the same Wine prefix and display as
// the stub, finds its top-level windows, reports them as JSON and drives their controls the way a
// user would (buttons pressed, edits typed into, message boxes answered).
//
//   driver COMMAND [ARGUMENTS...]   runs one command, prints one JSON object, exits 0 (or 1 on error)
//   driver serve                    reads commands from standard input, one a line with its fields
//                                   separated by tabs (UTF-8), and answers each with one JSON line
//
// Commands (window selectors: --hwnd H, --pid P, --caption TEXT, --class NAME, --control ID (a
// child with that id); every given one must match; in serve mode --pid defaults to the process
// started by the last launch):
//   launch [--cwd DIR] PROGRAM [ARGS...]   start a process                 -> {"pid": N}
//   wait-window SELECTORS [--timeout MS]   the topmost visible match       -> {"window": W}
//   dump SELECTORS                         all visible matching windows    -> {"windows": [W...]}
//   click ID SELECTORS                     BM_CLICK on an enabled, visible control
//   list-items ID SELECTORS [--count-only yes]   the items of list view ID: {"count": N, "items":
//                                          [{"texts": [one per column], "selected": B}, ...]}
//   set-text ID TEXT SELECTORS             WM_SETTEXT on a control
//   answer-box BUTTON SELECTORS [--timeout MS]   press ok|cancel|abort|retry|ignore|yes|no of a
//                                          message box                      -> {"box": W}
//   close SELECTORS                        post WM_CLOSE to the window
//   removable-drive LETTER [UNIX-FOLDER]   makes the drive a removable one holding the folder (a
//                                          disk inserted: Wine reads its label from the folder's
//                                          file .windows-label), or removes it without a folder
//   key VK SELECTORS                       a key press (virtual-key code, e.g. 27 for Esc) to the
//                                          window's focused control, as the keyboard sends it
//   wait-exit [--pid P] [--timeout MS] [--windows-shown yes]   wait for the process -> {"exit_code":
//                                          N}; with --windows-shown also "windows": [{"hwnd",
//                                          "class", "caption"}...], each visible top-level window
//                                          of the process seen while waiting (also on a timeout)
//   kill                                   end every launched process still running
//   expand TEXT                            ExpandEnvironmentStrings here    -> {"text": T}
//   code-pages                             the ANSI and OEM code pages      -> {"ansi": N, "oem": N}
//   base-units                             GetDialogBaseUnits               -> {"x": N, "y": N}
//   screenshot FILE.bmp                    the whole screen as a 24-bit BMP
//   version-info FILE                      the file's version information (file_identity.h)
//   icon FILE SIZE                         the file's icon at SIZE pixels (file_identity.h)
// Waiting commands give {"exited": N} instead when the selected process ends first, and
// {"error": "..."} when the time runs out. W is {"hwnd", "pid", "class", "caption",
// "caption_width" (in the caption font), "rect",
// "visible", "enabled", "children": [{"id", "class", "text", "style", "visible", "enabled",
// "checked" (check boxes and radio buttons only), and how the text fits: "rect", "client",
// "text_extent", "wrapped_height" (text_fit.h)}]}.
#include "file_identity.h"
#include "json_text.h"
#include "list_view.h"
#include "screenshot.h"
#include "window_search.h"

#include <windows.h>
#include <shellapi.h>

#include <winioctl.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD DefaultTimeoutMs = 10000;
constexpr DWORD PollIntervalMs = 20;

// The process started by the last launch; selectors default to it in serve mode.
HANDLE LaunchedProcess = nullptr;
DWORD LaunchedProcessId = 0;
// Every process launched so far, for kill.
std::vector<HANDLE> LaunchedProcesses;

// A command that cannot be carried out; answered as {"error": Message}.
struct Failure {
  std::string Message;
};

// The command's arguments: named options (--name value) and the positional rest.
struct Arguments {
  std::vector<std::wstring> Positional;
  std::vector<std::pair<std::wstring, std::wstring>> Named;

  const std::wstring* Option(const wchar_t* name) const {
    for (const auto& [key, value] : Named)
      if (key == name) return &value;
    return nullptr;
  }
  DWORD Number(const wchar_t* name, DWORD fallback) const {
    const std::wstring* value = Option(name);
    return value ? wcstoul(value->c_str(), nullptr, 0) : fallback;
  }
  const std::wstring& At(size_t index, const char* what) const {
    if (index >= Positional.size()) throw Failure{std::string("missing argument: ") + what};
    return Positional[index];
  }
};

// Splits the fields: "--name value" pairs are options until the first field that is not one;
// after "launch"'s program everything is positional, so that the program's own switches pass.
Arguments ParseArguments(const std::vector<std::wstring>& fields, size_t first, bool optionsOnlyFirst) {
  Arguments arguments;
  for (size_t i = first; i < fields.size(); ++i) {
    bool optionsAllowed = !optionsOnlyFirst || arguments.Positional.empty();
    if (optionsAllowed && fields[i].size() > 2 && fields[i].compare(0, 2, L"--") == 0 && i + 1 < fields.size()) {
      arguments.Named.emplace_back(fields[i].substr(2), fields[i + 1]);
      ++i;
    } else {
      arguments.Positional.push_back(fields[i]);
    }
  }
  return arguments;
}

// The window selectors of the command.
WindowFilter FilterOf(const Arguments& arguments) {
  WindowFilter filter;
  filter.Handle = reinterpret_cast<HWND>(static_cast<UINT_PTR>(arguments.Number(L"hwnd", 0)));
  filter.ProcessId = arguments.Number(L"pid", LaunchedProcessId);
  filter.Caption = arguments.Option(L"caption");
  filter.ClassName = arguments.Option(L"class");
  filter.ControlId = int(arguments.Number(L"control", 0));
  return filter;
}

// The exit code of the process when it has ended, else -1 (also for an unknown process).
long long ExitCodeOf(DWORD processId) {
  HANDLE process = processId == LaunchedProcessId && LaunchedProcess
                       ? LaunchedProcess
                       : OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, processId);
  if (!process) return -1;
  long long result = -1;
  DWORD code = 0;
  if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code)) result = code;
  if (process != LaunchedProcess) CloseHandle(process);
  return result;
}

// The answer of a wait that ended because the selected process ended.
std::string Exited(long long code) { return "{\"exited\": " + std::to_string(code) + "}"; }

// Waits for the topmost matching window. Gives its handle, or null with the outcome to report
// (the selected process ended, or the time ran out) in `outcome`.
HWND AwaitWindow(const WindowFilter& filter, DWORD timeoutMs, std::string& outcome) {
  DWORD start = GetTickCount();
  for (;;) {
    std::vector<HWND> found = FindWindows(filter);
    if (!found.empty()) return found.front();
    if (filter.ProcessId) {
      long long code = ExitCodeOf(filter.ProcessId);
      if (code >= 0) {
        outcome = Exited(code);
        return nullptr;
      }
    }
    if (GetTickCount() - start >= timeoutMs) {
      outcome = "{\"error\": \"timeout waiting for a window\"}";
      return nullptr;
    }
    Sleep(PollIntervalMs);
  }
}

// The topmost window that the selectors match; there must be one.
HWND SelectedWindow(const Arguments& arguments) {
  std::vector<HWND> found = FindWindows(FilterOf(arguments));
  if (found.empty()) throw Failure{"no matching window"};
  return found.front();
}

// The control with the id, which must exist; a user can press and type only into controls that
// are visible and enabled.
HWND ControlOf(HWND window, const std::wstring& id, bool usable) {
  HWND control = GetDlgItem(window, _wtoi(id.c_str()));
  if (!control) throw Failure{"no control " + Utf8Of(id)};
  if (usable && !(IsWindowVisible(control) && IsWindowEnabled(control)))
    throw Failure{"control " + Utf8Of(id) + " is hidden or disabled"};
  return control;
}

// Appends one command-line argument, quoted the way the C run-time splits it again.
void AppendQuoted(std::wstring& commandLine, const std::wstring& argument) {
  if (!commandLine.empty()) commandLine += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    commandLine += argument;
    return;
  }
  commandLine += L'"';
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    commandLine.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    commandLine += c;
  }
  commandLine.append(backslashes * 2, L'\\');
  commandLine += L'"';
}

// Starts the program with its arguments (in the folder --cwd when given) and makes it the
// launched process.
std::string Launch(const Arguments& arguments) {
  std::wstring commandLine;
  for (const std::wstring& field : arguments.Positional) AppendQuoted(commandLine, field);
  if (commandLine.empty()) throw Failure{"missing argument: program"};
  const std::wstring* folder = arguments.Option(L"cwd");
  // The program's output goes to the driver's error output, so that it cannot mix with the answers.
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE output = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &output, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                             0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = startup.hStdError = output;
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                folder ? folder->c_str() : nullptr, &startup, &process);
  DWORD error = GetLastError();
  if (output) CloseHandle(output);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!started) throw Failure{"cannot start " + Utf8Of(arguments.Positional[0]) + ", error " + std::to_string(error)};
  CloseHandle(process.hThread);
  LaunchedProcesses.push_back(process.hProcess);
  LaunchedProcess = process.hProcess;
  LaunchedProcessId = process.dwProcessId;
  return "{\"pid\": " + std::to_string(process.dwProcessId) + "}";
}

// Adds each visible top-level window of the process that is not in `shown` yet, as {"hwnd",
// "class", "caption"} (the fields dump gives them).
void RecordWindowsOf(DWORD processId, std::vector<std::string>& shown) {
  WindowFilter ofProcess;
  ofProcess.ProcessId = processId;
  for (HWND window : FindWindows(ofProcess)) {
    std::string record = "{\"hwnd\": " + std::to_string(reinterpret_cast<UINT_PTR>(window)) +
                         ", \"class\": " + Quoted(ClassOf(window)) + ", \"caption\": " + Quoted(TextOf(window)) + "}";
    bool known = false;
    for (const std::string& earlier : shown) known = known || earlier == record;
    if (!known) shown.push_back(record);
  }
}

// Waits for the process (--pid, else the launched one) to end and gives its exit code. With
// --windows-shown, the answer also lists every window of the process seen at one of the polls
// meanwhile, so that a window shown only briefly is not missed between two commands.
std::string WaitExit(const Arguments& arguments) {
  DWORD processId = arguments.Number(L"pid", LaunchedProcessId);
  DWORD timeoutMs = arguments.Number(L"timeout", DefaultTimeoutMs);
  const bool recording = arguments.Option(L"windows-shown") != nullptr;
  if (recording && !processId) throw Failure{"no process to watch"};
  std::vector<std::string> shown;
  auto answer = [&](const std::string& outcome) {
    if (!recording) return "{" + outcome + "}";
    std::string windows;
    for (const std::string& record : shown) windows += (windows.empty() ? "" : ", ") + record;
    return "{" + outcome + ", \"windows\": [" + windows + "]}";
  };
  DWORD start = GetTickCount();
  for (;;) {
    if (recording) RecordWindowsOf(processId, shown);
    long long code = ExitCodeOf(processId);
    if (code >= 0) return answer("\"exit_code\": " + std::to_string(code));
    if (GetTickCount() - start >= timeoutMs) return answer("\"error\": \"timeout waiting for the exit\"");
    Sleep(PollIntervalMs);
  }
}

// The command id of a message box button, by its name.
int ButtonIdOf(const std::wstring& name) {
  static const struct {
    const wchar_t* Name;
    int Id;
  } buttons[] = {{L"ok", IDOK},       {L"cancel", IDCANCEL}, {L"abort", IDABORT}, {L"retry", IDRETRY},
                 {L"ignore", IDIGNORE}, {L"yes", IDYES},       {L"no", IDNO}};
  for (const auto& button : buttons)
    if (name == button.Name) return button.Id;
  throw Failure{"unknown button " + Utf8Of(name)};
}

// Waits for a matching message box and presses the named button; gives the box as it was before.
std::string AnswerBox(const Arguments& arguments) {
  int buttonId = ButtonIdOf(arguments.At(0, "button"));
  WindowFilter filter = FilterOf(arguments);
  filter.MessageBoxesOnly = true;
  std::string outcome;
  HWND box = AwaitWindow(filter, arguments.Number(L"timeout", DefaultTimeoutMs), outcome);
  if (!box) return outcome;
  std::string description = DescribeWindow(box);
  HWND button = GetDlgItem(box, buttonId);
  if (!button || !IsWindowVisible(button)) throw Failure{"the box has no button " + Utf8Of(arguments.Positional[0])};
  PostMessageW(button, BM_CLICK, 0, 0);
  return "{\"box\": " + description + "}";
}

// Wine's mount manager request that (re)defines a drive letter, as its winecfg sends it: the
// record, then the host folder's path (UTF-8) at mount_point_offset.
constexpr DWORD DefineUnixDrive = CTL_CODE(0x6D, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
struct UnixDrive {
  ULONG size;
  ULONG type;
  ULONG fs_type;
  DWORD serial;
  ULONGLONG unix_dev;
  WCHAR letter;
  USHORT mount_point_offset;
  USHORT device_offset;
  USHORT label_offset;
};

// Defines the drive as a removable drive holding the folder, or removes it (empty folder). The
// mount manager reads the drive's label anew, so a running program sees the new disk.
void DefineRemovableDrive(const std::wstring& letter, const std::string& folder) {
  std::string request(sizeof(UnixDrive), '\0');
  request += folder;
  request += '\0';
  auto* drive = reinterpret_cast<UnixDrive*>(request.data());
  drive->size = static_cast<ULONG>(request.size());
  drive->type = folder.empty() ? DRIVE_NO_ROOT_DIR : DRIVE_REMOVABLE;
  drive->letter = static_cast<WCHAR>(towlower(letter.empty() ? L'?' : letter[0]));
  drive->mount_point_offset = folder.empty() ? 0 : sizeof(UnixDrive);
  HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) throw Failure{"no mount manager"};
  DWORD got = 0;
  const BOOL done = DeviceIoControl(manager, DefineUnixDrive, request.data(), drive->size, nullptr, 0, &got, nullptr);
  const DWORD error = GetLastError();
  CloseHandle(manager);
  if (!done) throw Failure{"the mount manager refused the drive, error " + std::to_string(error)};
}

// The answer of a command that has nothing to report.
const std::string Done = "{\"ok\": true}";

// Carries out one command given as its fields (the command name first) and gives its answer.
std::string RunCommand(const std::vector<std::wstring>& fields) {
  if (fields.empty()) throw Failure{"missing command"};
  const std::wstring& command = fields[0];
  Arguments arguments = ParseArguments(fields, 1, command == L"launch");

  if (command == L"launch") return Launch(arguments);
  if (command == L"wait-exit") return WaitExit(arguments);
  if (command == L"answer-box") return AnswerBox(arguments);
  if (command == L"screenshot") {
    int width = 0, height = 0;
    if (!WriteScreenshot(arguments.At(0, "file"), width, height)) throw Failure{"cannot write the screenshot"};
    return "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) + "}";
  }
  if (command == L"wait-window") {
    std::string outcome;
    HWND window = AwaitWindow(FilterOf(arguments), arguments.Number(L"timeout", DefaultTimeoutMs), outcome);
    return window ? "{\"window\": " + DescribeWindow(window) + "}" : outcome;
  }
  if (command == L"dump") {
    std::string result = "{\"windows\": [";
    const char* separator = "";
    for (HWND window : FindWindows(FilterOf(arguments))) {
      result += separator + DescribeWindow(window);
      separator = ", ";
    }
    return result + "]}";
  }
  if (command == L"click") {
    HWND control = ControlOf(SelectedWindow(arguments), arguments.At(0, "control id"), true);
    PostMessageW(control, BM_CLICK, 0, 0);
    return Done;
  }
  if (command == L"list-items") {
    HWND list = ControlOf(SelectedWindow(arguments), arguments.At(0, "control id"), false);
    return DescribeListView(list, arguments.Option(L"count-only") != nullptr);
  }
  if (command == L"set-text") {
    HWND control = ControlOf(SelectedWindow(arguments), arguments.At(0, "control id"), false);
    const std::wstring& text = arguments.At(1, "text");
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                             CrossProcessTimeoutMs, &result))
      throw Failure{"WM_SETTEXT did not return"};
    return Done;
  }
  if (command == L"key") {
    HWND window = SelectedWindow(arguments);
    const WPARAM key = wcstoul(arguments.At(0, "virtual-key code").c_str(), nullptr, 0);
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    HWND target = GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread) && thread.hwndFocus
                      ? thread.hwndFocus
                      : window;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    return Done;
  }
  if (command == L"removable-drive") {
    const std::wstring& letter = arguments.At(0, "drive letter");
    DefineRemovableDrive(letter, arguments.Positional.size() > 1 ? Utf8Of(arguments.Positional[1]) : std::string());
    return Done;
  }
  if (command == L"close") {
    PostMessageW(SelectedWindow(arguments), WM_CLOSE, 0, 0);
    return Done;
  }
  if (command == L"kill") {
    for (HANDLE process : LaunchedProcesses) {
      if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process, 255);
        WaitForSingleObject(process, DefaultTimeoutMs);
      }
    }
    return Done;
  }
  if (command == L"expand") {
    const std::wstring& text = arguments.At(0, "text");
    DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    std::wstring expanded(size, L'\0');
    ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
    expanded.resize(wcslen(expanded.c_str()));
    return "{\"text\": " + Quoted(expanded) + "}";
  }
  if (command == L"base-units") {
    const LONG units = GetDialogBaseUnits();
    return "{\"x\": " + std::to_string(LOWORD(units)) + ", \"y\": " + std::to_string(HIWORD(units)) + "}";
  }
  if (command == L"version-info") return VersionInfoJson(arguments.At(0, "file"));
  if (command == L"icon") return IconJson(arguments.At(0, "file"), _wtoi(arguments.At(1, "size").c_str()));
  if (command == L"code-pages")
    return "{\"ansi\": " + std::to_string(GetACP()) + ", \"oem\": " + std::to_string(GetOEMCP()) + "}";
  throw Failure{"unknown command " + Utf8Of(command)};
}

// Runs one command and gives its JSON answer; a failure becomes {"error": ...}.
std::string Answer(const std::vector<std::wstring>& fields, bool& failed) {
  try {
    failed = false;
    return RunCommand(fields);
  } catch (const Failure& failure) {
    failed = true;
    return "{\"error\": " + Quoted(WideOf(failure.Message)) + "}";
  }
}

// Writes one answer line to standard output.
void WriteLine(const std::string& line) {
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

// Reads one line of standard input without its line end; false at the end of the input.
bool ReadLine(std::string& line) {
  line.clear();
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char c;
  DWORD count = 0;
  while (ReadFile(input, &c, 1, &count, nullptr) && count == 1) {
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
  return !line.empty();
}

// The tab-separated fields of a command line read in serve mode.
std::vector<std::wstring> SplitFields(const std::string& line) {
  std::vector<std::wstring> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(WideOf(line.substr(start, tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Answers commands until the input ends; the launched processes still running are ended then.
int Serve() {
  std::string line;
  bool failed;
  while (ReadLine(line))
    if (!line.empty()) WriteLine(Answer(SplitFields(line), failed));
  Answer({L"kill"}, failed);
  return 0;
}

}  // namespace

int main() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> fields(argv + 1, argv + count);
  LocalFree(argv);
  if (fields.size() == 1 && fields[0] == L"serve") return Serve();
  bool failed;
  WriteLine(Answer(fields, failed));
  return failed ? 1 : 0;
}
