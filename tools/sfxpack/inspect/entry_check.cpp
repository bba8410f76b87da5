#include "inspect/entry_check.h"

#include <algorithm>
#include <cstring>

#include "archive/archive_location.h"
#include "archive/entry_list.h"
#include "extract/aes_entry.h"
#include "extract/crypt.h"
#include "extract/extract_entry.h"
#include "extract/spanned_volumes.h"
#include "extract/target_path.h"
#include "host/host_stand_in.h"
#include "inspect/entry_listing.h"
#include "startup/FWSFXVars19.h"
#include "startup/shutdown.h"
#include "text/entry_names.h"
#include "text/utf8_text.h"

namespace {
constexpr const char* Discard = "/dev/null";
}  // namespace

std::vector<CheckedEntry> ListedEntries() {
  std::vector<CheckedEntry> items;
  for (const ListedItem& item : ListedItems) items.push_back({item.Name, Entries[item.Index], item.IsFolder});
  return items;
}

void CheckState::Restore() const {
  LoadDefaultTexts();
  ExePath = Path;
  ArchiveHandle = OpenHostFile(Path);
  ArchiveBase = Base;
  SpanMode = Span;
  CurrentVolume = -1;
}

std::string CheckEntry(const CheckedEntry& item, const CheckState& state) {
  const ArchiveEntry& entry = item.Entry;
  const std::string name = item.Name;
  if (!IsPlainEntryName(name)) return "a name the extractor does not write outside its destination";
  std::string portable = name;
  std::replace(portable.begin(), portable.end(), '\\', '/');
  if (IsUtf8(portable)) {
    if (const std::string problem = NameProblem(portable); !problem.empty()) {
      return "a name Windows cannot create (" + problem + ")";
    }
  }
  if (entry.Method == MethodAes && !IsKnownAesField(entry)) {
    return "an AES field (vendor version " + std::to_string(entry.AesVersion) + ", strength " +
           std::to_string(entry.AesStrength) + ") that the extractor does not read";
  }
  if (const std::uint16_t method = DataMethod(entry); method != 0 && method != 8 && method != 14) {
    return "compression method " + std::to_string(method) + ", which the extractor cannot extract";
  }
  if (state.Span == 0 && entry.LocalHeaderOffset + static_cast<std::uint64_t>(state.Base) > LargestCombinedFile) {
    return "a local header at 4 GiB or more, which the extractor cannot reach";
  }
  if (item.Folder) return "";
  RecordedBoxes.clear();
  Password = state.Password.value_or("");
  bool refused = false;
  bool written = false;
  try {
    written = ExtractEntry(nullptr, Discard, entry, refused);
  } catch (const ProgramEnded&) {
    state.Restore();
  }
  if (written) return "";
  if (refused) return "encrypted, and " + std::string(state.Password ? "the password does not fit" : "no password given");
  std::string text = RecordedBoxes.empty() ? "not extracted" : RecordedBoxes.back().Text;
  // The write routine's bound is the recorded size: more output means more data than recorded.
  if (text.ends_with(std::string(" ") + Discard) && text.starts_with("Cannot write")) {
    return "more data than its recorded size";
  }
  if (const std::size_t at = text.find(Discard); at != std::string::npos) text.replace(at, std::strlen(Discard), name);
  return text;
}

std::string CheckEntries(const std::vector<CheckedEntry>& items, const CheckState& state, unsigned first,
                         unsigned jobs) {
  state.Restore();
  std::string lines;
  for (std::size_t i = first; i < items.size(); i += jobs) {
    const std::string problem = CheckEntry(items[i], state);
    if (!problem.empty()) lines += std::to_string(i) + "\t" + problem + "\n";
  }
  return lines;
}
