#include "startup/destination.h"

#include "startup/FWSFXVars19.h"
#include "startup/path_helpers.h"
#include "strings/FWSFXStrings19.h"

namespace {
constexpr const char* TemporaryMarker = "><";
constexpr unsigned LastVolatileNumber = 99999;

// The destination as the header gives it, as ResolveDestination reads it: through GivenDestination,
// read once into a register, the string is addressed relative to it, without an absolute address
// (and its base relocation) for each use. GivenDestination is volatile so that the compiler reads
// it instead of putting the constant address back in each use.
std::string* volatile GivenDestination = &DestinationSpec;

std::string TemporaryFolder() { return WithTrailingBackslash(ExpandVariables("%temp%")); }

bool BeginsWithHK(const std::string& text) {
  return text.size() >= 2 && (text[0] == 'H' || text[0] == 'h') &&
         (text[1] == 'K' || text[1] == 'k');
}

// Every marker is replaced once, scanning on behind the inserted folder, so that a temporary
// folder whose own name holds "><" cannot make the replacement run forever.
void ReplaceTemporaryMarkers(std::string& text) {
  std::size_t at = text.find(TemporaryMarker);
  if (at == std::string::npos) return;
  const std::string folder = TemporaryFolder();
  do {
    text.replace(at, 2, folder);
    at = text.find(TemporaryMarker, at + folder.size());
  } while (at != std::string::npos);
}
}  // namespace

void ResolveDestination(DestinationStep step, bool specWasEmpty) {
  std::string& given = *GivenDestination;
  if (step == DestinationStep::Markers) {
    if (BeginsWithHK(given)) {
      given = ReadRegistryPath(given);
      if (given.empty())
        given = DestinationFallback.empty() ? TemporaryMarker : DestinationFallback;
    }
    ReplaceTemporaryMarkers(given);
  } else if (specWasEmpty) {
    DestinationFolder = CurrentFolder();
  } else if (TextEquals(given, "<VOLATILE>")) {
    DestinationFolder = ChooseVolatileFolder();
  } else {
    DestinationFolder = FullPathOf(given);
  }
}

std::string ChooseVolatileFolder() {
  VolatileCreated = false;
  const std::string base = TemporaryFolder() + "sfx";
  for (unsigned n = 0; n <= LastVolatileNumber; ++n) {
    // 0 gives "0000", then "00001" ... "09999", "10000" ... "99999".
    const std::string digits = NumberText(n == 0 ? 4 : 5, n);
    const std::string folder = base + digits;
    if (!PathExists(folder)) {
      VolatileFolder = folder + '\\';
      VolatileName = "sfx" + digits;
      VolatileCreated = true;
      return VolatileFolder;
    }
  }
  return base;
}
