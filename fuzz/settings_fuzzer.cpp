// Fuzzes the settings file of create (--settings FILE). Input: the file. Each setting goes
// through create's table as the command line's would; refusals are UsageErrors and, for a file a
// setting names, InputErrors. The settings are applied in an empty folder of the fuzzer's own, so
// that the files a setting names relatively are not there. Besides the sanitizers' checks it asserts that the file
// itself is listed among the build's inputs.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "base/failure.h"
#include "create_options.h"
#include "fuzz_support.h"
#include "reader_support.h"
#include "settings_file.h"

namespace {
int EmptyFolder = -1, StartFolder = -1;
char Folder[] = "/tmp/settings-fuzz.XXXXXX";

void RemoveFolder() { rmdir(Folder); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Check(mkdtemp(Folder) != nullptr, "an empty folder to apply the settings in");
  std::atexit(RemoveFolder);
  EmptyFolder = open(Folder, O_RDONLY | O_DIRECTORY);
  StartFolder = open(".", O_RDONLY | O_DIRECTORY);
  Check(EmptyFolder >= 0 && StartFolder >= 0, "open the folders");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteInputFile(data, size);
  CreateSettings settings;
  // libFuzzer's own paths (the corpus, the artifacts) count from the folder it started in.
  Check(fchdir(EmptyFolder) == 0, "enter the empty folder");
  try {
    ApplySettingsFile(path, settings);
  } catch (const UsageError&) {
  } catch (const InputError&) {
  }
  Check(fchdir(StartFolder) == 0, "return to the starting folder");
  const auto& inputs = settings.Build.Inputs;
  Check(std::find(inputs.begin(), inputs.end(), path) != inputs.end(), "the settings file is an input of the build");
  return 0;
}
