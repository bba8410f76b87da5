// The program unit FWSFX19: the process starts and ends here.
#include <windows.h>

#include "archive/zip_signatures.h"
#include "inflate/FWSFXInflate19.h"
#include "program/stub_runtime.h"
#include "startup/FWSFXVars19.h"
#include "startup/run_extractor.h"
#include "strings/FWSFXStrings19.h"

// The image's entry point (there is no C run-time start-up): module start-up, the main routine,
// then the normal end with its exit code. Windows enters with the stack aligned to 4 bytes only.
extern "C" [[noreturn]] __attribute__((force_align_arg_pointer)) void ProgramEntry() {
  RunStaticInitialisers();
  ModuleInstance = GetModuleHandleA(nullptr);
  RaiseZipSignatures();
  BuildFixedTables();
  EndProgram(RunExtractor());
}
