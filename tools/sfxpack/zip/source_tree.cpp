/*
 * Turns source paths into a list of items to pack, noting trouble in one shared Sources instead of
 * stopping at it. CollectSources divides the paths by kind: folders go to Walk, which calls itself
 * for subfolders, names ending in .zip are set aside, and other regular files are added under
 * their own name. Names are compared without case at the end, because that needs the complete
 * list. The two time conversions stand apart from the walk.
 */
#include "zip/source_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>

#include "zip/exclude_patterns.h"
#include "base/failure.h"

// Works in units of 100 ns, so smaller parts are dropped: 1 s and 250 ns add 10,000,002 units to
// the distance between 1601 and 1970.
std::uint64_t FileTimeOfUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  constexpr std::int64_t UnixEpochInFileTime = 11644473600LL * 10000000LL;
  return static_cast<std::uint64_t>(UnixEpochInFileTime + seconds * 10000000LL + nanoseconds / 100);
}

namespace {
std::uint64_t FileTimeOf(const statx_timestamp& stamp) { return FileTimeOfUnix(stamp.tv_sec, stamp.tv_nsec); }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The item for the path, following symbolic links.
bool StatItem(const std::string& path, SourceItem& item) {
  struct statx info {};
  // On failure errno is left as statx set it, and the callers build their messages from it.
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return false;
  item.Path = path;
  item.Mode = info.stx_mode;
  item.Folder = S_ISDIR(info.stx_mode);
  item.Size = item.Folder ? 0 : info.stx_size;
  item.ModifiedSeconds = info.stx_mtime.tv_sec;
  item.ModifiedFileTime = FileTimeOf(info.stx_mtime);
  // A file system without birth times leaves the STATX_BTIME bit out of the mask; a birth time of
  // 0 is treated the same way.
  item.CreatedFileTime = (info.stx_mask & STATX_BTIME) && info.stx_btime.tv_sec != 0
                             ? FileTimeOf(info.stx_btime) : item.ModifiedFileTime;
  return true;
}

// The folder's names, sorted; a folder that cannot be read is a problem, with no names.
std::vector<std::string> SortedNames(const std::string& folder, Sources& sources) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    sources.Problems.push_back("cannot read folder " + folder + ": " + std::strerror(errno));
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // readdir gives names in no fixed order, so without the sort the order of the entries could
  // differ between two runs over the same tree.
  std::sort(names.begin(), names.end());
  return names;
}

// The text as one shell word: in single quotes unless it is plain.
std::string ShellWord(const std::string& text) {
  // An empty text counts as not plain, since without quotes it would vanish from the command line.
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("/._-+,=@%", c);
  });
  if (plain) return text;
  std::string word = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the word, stands escaped and
  // opens it again: it's becomes 'it'\''s'.
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The --exclude pattern that matches exactly the item of that path inside the archive: anchored
// at the root, with the characters patterns treat as special taken as they are.
std::string ExactPattern(const std::string& name) {
  // The name a*b gives /a\*b, which does not match a file called axb.
  std::string pattern = "/";
  for (const char c : name) {
    if (std::strchr("*?[\\", c)) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// The problem of a symbolic link whose target is missing: the builder does not drop it silently,
// and names the way to leave it out.
std::string MissingTargetProblem(const std::string& path, const std::string& name) {
  char target[4096];
  const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
  // readlink does not end the text with a zero byte, so its length comes from the result; when the
  // call fails the message goes without the target.
  const std::string shown = size > 0 ? " (" + std::string(target, static_cast<std::size_t>(size)) + ")" : "";
  return path + ": a symbolic link whose target" + shown + " is missing; restore the target, or "
         "leave the link out with --exclude " + ShellWord(ExactPattern(name));
}

// Adds the folder's files and empty folders below prefix; symbolic links to folders are not
// followed, so that a loop cannot make the walk endless. An item that cannot be read is a
// problem unless an exclude pattern leaves it out.
void Walk(const std::string& folder, const std::string& prefix,
          const std::vector<std::string>& excludes, Sources& sources) {
  // The prefix is empty for the source folder itself and otherwise ends in "/", so that prefix +
  // name is the name inside the archive. The variable empty decides at the end whether the folder
  // needs an entry of its own.
  sources.Folders.push_back(folder);
  bool empty = true;
  for (const std::string& name : SortedNames(folder, sources)) {
    const std::string path = folder + "/" + name;
    SourceItem item;
    struct stat link {};
    // lstat describes the link itself and StatItem what it points to; both are needed to tell a
    // linked folder from a real one and a broken link from an unreadable file.
    if (::lstat(path.c_str(), &link) != 0) {
      sources.Problems.push_back("cannot read " + path + ": " + std::strerror(errno));
      continue;
    }
    const bool read = StatItem(path, item);
    // Kept at once, because the calls up to the message may change errno.
    const int error = errno;
    // Asked before the read error is reported, so that a broken link can be left out by a pattern.
    if (Excluded(excludes, prefix + name, read && item.Folder)) {
      ++sources.LeftOut;
      // A folder emptied by the patterns is not an empty folder and gets no entry.
      empty = false;
      continue;
    }
    if (!read) {
      sources.Problems.push_back(S_ISLNK(link.st_mode) && error == ENOENT
                                     ? MissingTargetProblem(path, prefix + name)
                                     : "cannot read " + path + ": " + std::strerror(error));
      empty = false;
      continue;
    }
    // The variable empty stays true here and for special files below, so a folder holding nothing
    // else is stored as an empty folder.
    if (item.Folder && S_ISLNK(link.st_mode)) {
      sources.LinkedFolders.push_back(path);
      continue;
    }
    if (!item.Folder && !S_ISREG(item.Mode)) {
      sources.Warnings.push_back(path + ": not a regular file, left out");
      continue;
    }
    empty = false;
    if (item.Folder) {
      Walk(path, prefix + name + "/", excludes, sources);
      continue;
    }
    item.Name = prefix + name;
    sources.Items.push_back(std::move(item));
  }
  // Files imply their folders through their names, so only a folder without stored content needs
  // an entry. The source folder itself has no name to store.
  if (empty && !prefix.empty()) {
    SourceItem item;
    StatItem(folder, item);
    item.Name = prefix;
    sources.Items.push_back(std::move(item));
  }
}
}  // namespace

Sources CollectSources(const std::vector<std::string>& paths, const std::vector<std::string>& excludes) {
  Sources sources;
  for (std::string path : paths) {
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    SourceItem item;
    if (!StatItem(path, item)) {
      sources.Problems.push_back("cannot read source " + path + ": " + std::strerror(errno));
    } else if (item.Folder) {
      Walk(path, "", excludes, sources);
    } else if (Lower(path).ends_with(".zip")) {
      sources.Zips.push_back(path);
    } else if (!S_ISREG(item.Mode)) {
      sources.Problems.push_back("source " + path + " is not a regular file");
    } else {
      // Without a slash rfind returns npos, and adding 1 wraps it to 0, which takes the whole
      // path.
      item.Name = path.substr(path.rfind('/') + 1);
      if (Excluded(excludes, item.Name, false)) ++sources.LeftOut;
      else sources.Items.push_back(std::move(item));
    }
  }
  // The map points into sources.Items, which must not grow from here on. emplace keeps the first
  // item of a name, so a third one is reported against the first as well.
  std::map<std::string, const SourceItem*> seen;
  for (const SourceItem& item : sources.Items) {
    const auto [first, added] = seen.emplace(Lower(item.Name), &item);
    if (added) continue;
    const SourceItem& other = *first->second;
    sources.Problems.push_back(
        other.Name == item.Name
            ? "two entries would be named " + item.Name + " (" + other.Path + " and " + item.Path + ")"
            : "two entries would be named " + other.Name + " and " + item.Name + ", which Windows "
              "takes for one name (it compares names without case): " + other.Path + " and " + item.Path +
              "; rename one, or leave one out with --exclude " + ShellWord(ExactPattern(item.Name)));
  }
  return sources;
}

void DosTimeOf(std::int64_t unixSeconds, bool utc, std::uint16_t& time, std::uint16_t& date) {
  // An odd second is moved up before the split into fields, so the carry reaches minutes, hours
  // and date: 13:00:59 becomes 13:01:00. The division by 2 below then loses nothing.
  std::time_t seconds = static_cast<std::time_t>(unixSeconds + (unixSeconds & 1));
  std::tm local {};
  if (utc) gmtime_r(&seconds, &local);
  else localtime_r(&seconds, &local);
  // tm_year counts from 1900, so 80 is 1980 and 207 is 2107, the last year the seven bits of the
  // DOS year can hold.
  if (local.tm_year < 80) {
    time = 0;
    date = 1 << 5 | 1;  // 1980-01-01
    return;
  }
  if (local.tm_year > 207) {
    time = 23 << 11 | 59 << 5 | 29;
    date = 127 << 9 | 12 << 5 | 31;  // 2107-12-31 23:59:58
    return;
  }
  // 2024-03-05 13:01:00 gives 13 << 11 | 1 << 5 | 0 = 26656 as the time and 44 << 9 | 3 << 5 | 5 =
  // 22629 as the date.
  time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  date = static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}
