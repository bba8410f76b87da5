// sfxpack test: every entry of a combined file (and of the volumes of a spanned set) run through
// the extractor's own entry extraction into /dev/null, with its decoder, CRC-32 and decryption,
// and what the extractor would refuse or Windows would not write reported per entry.
//
// The extractor's core keeps its state in process-wide globals (the archive handle, the stream
// counters, the CRC, the keys), so entries are checked in parallel by forked worker processes:
// each has its own copy of that state and its own archive handle, checks every Nth entry and
// sends one line per bad entry back through a pipe. The lines are sorted by entry afterwards, so
// the report does not depend on the number of workers.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include "archive/archive_location.h"
#include "archive/entry_list.h"
#include "archive/volume_set.h"
#include "archive/zip_signatures.h"
#include "pe/combined_file.h"
#include "text/count_text.h"
#include "commands.h"
#include "inspect/entry_listing.h"
#include "text/entry_names.h"
#include "extract/crypt.h"
#include "extract/extract_entry.h"
#include "extract/spanned_volumes.h"
#include "extract/target_path.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "host/host_stand_in.h"
#include "header/options.h"
#include "zip/password.h"
#include "pe/pe_image.h"
#include "startup/FWSFXVars19.h"
#include "startup/shutdown.h"
#include "text/text_escape.h"
#include "text/utf8_text.h"

namespace {
constexpr std::size_t HeaderPrefix = 16 << 20;  // the stub image and its header block lie within
constexpr std::uint64_t LargestCombinedFile = 0xFFFFFFFF;
constexpr const char* Discard = "/dev/null";

struct Checked {
  std::string Name;
  ArchiveEntry Entry;
  bool Folder;
};

// Where the extractor finds the volumes of a spanned set on the host: numbered files beside the
// stub, or, for a disk set, NAME.zip in the sibling folders NAME-diskNNN. Both are told to the
// core as numbered names (the disk folder's number in the middle of the name).
void NameVolumes(const std::string& path) {
  const std::string folder = FolderPrefix(path);
  std::string base = path.substr(folder.size());
  if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  VolumeBaseName = folder + base;
  VolumeExtension = ".zip";
  struct stat info {};
  const std::string diskSuffix = "-disk";
  const std::string parent = folder.empty() ? "" : folder.substr(0, folder.size() - 1);
  const std::size_t at = parent.rfind(diskSuffix);
  if (::stat((VolumeBaseName + VolumeNumberText(1) + VolumeExtension).c_str(), &info) != 0 &&
      at != std::string::npos) {
    VolumeBaseName = parent.substr(0, at + diskSuffix.size());
    VolumeExtension = "/" + base + ".zip";
  }
  VolumeFolder = folder;
  VolumesOnFixedDrive = true;
  SpanMode = 2;
}

// The core's state for checking entries: texts, the archive open, the volume naming.
struct ReaderState {
  std::string Path;
  std::int64_t Base;
  std::int32_t Span;
  std::optional<std::string> Password;

  void Restore() const {
    LoadDefaultTexts();
    ExePath = Path;
    ArchiveHandle = OpenHostFile(Path);
    ArchiveBase = Base;
    SpanMode = Span;
    CurrentVolume = -1;
  }
};

// What is wrong with the entry for the extractor, or "".
std::string CheckEntry(const Checked& item, const ReaderState& state) {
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
  if (entry.Method != 0 && entry.Method != 8 && entry.Method != 14) {
    return "compression method " + std::to_string(entry.Method) + ", which the extractor cannot extract";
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

// Checks every jobs-th entry from first in a child process; its lines go to the descriptor.
[[noreturn]] void RunWorker(const std::vector<Checked>& items, const ReaderState& state, unsigned first,
                            unsigned jobs, int descriptor) {
  state.Restore();
  std::string lines;
  for (std::size_t i = first; i < items.size(); i += jobs) {
    const std::string problem = CheckEntry(items[i], state);
    if (!problem.empty()) lines += std::to_string(i) + "\t" + problem + "\n";
  }
  for (std::size_t done = 0; done < lines.size();) {
    const ssize_t wrote = ::write(descriptor, lines.data() + done, lines.size() - done);
    if (wrote <= 0) ::_exit(3);
    done += static_cast<std::size_t>(wrote);
  }
  ::_exit(0);
}

// Runs the workers and collects their lines by entry index.
std::map<std::size_t, std::string> CheckInParallel(const std::vector<Checked>& items, const ReaderState& state,
                                                   unsigned jobs) {
  jobs = static_cast<unsigned>(std::clamp<std::size_t>(items.size(), 1, jobs));
  std::vector<std::pair<pid_t, int>> workers;
  for (unsigned k = 0; k < jobs; ++k) {
    int ends[2];
    if (::pipe(ends) != 0) throw InputError(std::string("cannot start a worker: ") + std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0) throw InputError(std::string("cannot start a worker: ") + std::strerror(errno));
    if (pid == 0) {
      ::close(ends[0]);
      RunWorker(items, state, k, jobs, ends[1]);
    }
    ::close(ends[1]);
    workers.emplace_back(pid, ends[0]);
  }
  std::map<std::size_t, std::string> problems;
  bool failed = false;
  for (const auto& [pid, descriptor] : workers) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    int status = 0;
    ::waitpid(pid, &status, 0);
    failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t tab = text.find('\t', start), end = text.find('\n', start);
      problems[std::stoul(text.substr(start, tab - start))] = text.substr(tab + 1, end - tab - 1);
      start = end + 1;
    }
  }
  if (failed) throw InputError("a checking worker ended abnormally");
  return problems;
}

}  // namespace

int RunTest(const Arguments& args, std::ostream& out) {
  std::optional<std::string> path, password;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--password-file") password = ReadPasswordFile(FlagValue(args, i));
    else if (flag == "--password") password = FlagValue(args, i);
    else if (flag == "--jobs") jobs = std::max(1u, ParseNumber(FlagValue(args, i), 1024, flag));
    else if (flag.starts_with("-") || path) throw UsageError("test: unexpected argument '" + flag + "'");
    else path = flag;
  }
  if (!path) throw UsageError("test takes one FILE");
  struct stat info {};
  if (::stat(path->c_str(), &info) != 0) throw InputError("cannot open " + *path + ": " + std::strerror(errno));
  if (static_cast<std::uint64_t>(info.st_size) > LargestCombinedFile) {
    throw InputError(*path + ": 4 GiB or more; the extractor reads smaller combined files only");
  }
  const Bytes prefix = ReadFilePrefix(*path, HeaderPrefix);
  const CombinedFile file = ConcerningFile(*path, [&] { return ReadCombinedFile(prefix); });
  if (!file.SignatureOk) throw InputError(*path + ": no header block behind the stub image");
  const bool directoryOnly = file.ArchiveStart + 4 <= prefix.size() &&
                             Get32(prefix, static_cast<std::size_t>(file.ArchiveStart)) == CentralHeaderSignature;
  try {
    ConcerningFile(*path, [&] { ReadDirectory(*path, file); });
  } catch (const InputError&) {
    if (CertificateTableOf(prefix).Size == 0) throw;
    throw InputError(*path + ": signed, but the archive comment does not cover the certificate "
                     "table: the extractor refuses this file: sign it with sfxpack sign");
  }
  if (directoryOnly || VolumeSetPrepared > 0) NameVolumes(*path);

  std::vector<Checked> items;
  for (const ListedItem& item : ListedItems) items.push_back({item.Name, Entries[item.Index], item.IsFolder});
  std::vector<std::string> refused;
  for (const RecordedBox& box : RecordedBoxes) refused.push_back(box.Text);
  const ReaderState state{*path, ArchiveBase, SpanMode, password};
  ReleaseAll();

  const std::map<std::size_t, std::string> problems = CheckInParallel(items, state, jobs);
  for (const std::string& text : refused) out << "bad: refused by the extractor: " << EscapeText(text) << "\n";
  for (const auto& [index, problem] : problems) {
    out << "bad: " << EscapeText(items[index].Name) << ": " << EscapeText(problem) << "\n";
  }
  const std::size_t bad = problems.size() + refused.size();
  out << (bad == 0 ? "ok: " : "failed: ") << CountText(items.size() + refused.size(), "entry", "entries") << ", " << bad << " bad\n";
  return bad == 0 ? 0 : 1;
}
