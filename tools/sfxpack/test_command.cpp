// sfxpack test: every entry of a combined file (and of the volumes of a spanned set) run through
// the extractor's own entry extraction into /dev/null, with its decoder, CRC-32 and decryption,
// and what the extractor would refuse or Windows would not write reported per entry.
//
// The extractor's core keeps its state in process-wide globals, so entries are checked in
// parallel by forked worker processes (inspect/entry_check.h): each has its own copy of that state
// and its own archive handle, checks every Nth entry and sends one line per bad entry back
// through a pipe. The lines are sorted by entry afterwards, so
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
#include "inspect/entry_check.h"
#include "inspect/entry_listing.h"
#include "extract/spanned_volumes.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "host/host_stand_in.h"
#include "header/options.h"
#include "zip/password.h"
#include "pe/pe_image.h"
#include "startup/FWSFXVars19.h"
#include "startup/shutdown.h"
#include "text/text_escape.h"

namespace {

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

// Checks every jobs-th entry from first in a child process; its lines go to the descriptor.
[[noreturn]] void RunWorker(const std::vector<CheckedEntry>& items, const CheckState& state, unsigned first,
                            unsigned jobs, int descriptor) {
  const std::string lines = CheckEntries(items, state, first, jobs);
  for (std::size_t done = 0; done < lines.size();) {
    const ssize_t wrote = ::write(descriptor, lines.data() + done, lines.size() - done);
    if (wrote <= 0) ::_exit(3);
    done += static_cast<std::size_t>(wrote);
  }
  ::_exit(0);
}

// Runs the workers and collects their lines by entry index.
std::map<std::size_t, std::string> CheckInParallel(const std::vector<CheckedEntry>& items, const CheckState& state,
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

  const std::vector<CheckedEntry> items = ListedEntries();
  std::vector<std::string> refused;
  for (const RecordedBox& box : RecordedBoxes) refused.push_back(box.Text);
  const CheckState state{*path, ArchiveBase, SpanMode, password};
  ReleaseAll();

  const std::map<std::size_t, std::string> problems = CheckInParallel(items, state, jobs);
  for (const std::string& text : refused) out << "bad: refused by the extractor: " << LineText(text) << "\n";
  for (const auto& [index, problem] : problems) {
    out << "bad: " << LineText(items[index].Name) << ": " << LineText(problem) << "\n";
  }
  const std::size_t bad = problems.size() + refused.size();
  out << (bad == 0 ? "ok: " : "failed: ") << CountText(items.size() + refused.size(), "entry", "entries") << ", " << bad << " bad\n";
  return bad == 0 ? 0 : 1;
}
