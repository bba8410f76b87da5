#include "zip/source_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>

#include "zip/exclude_patterns.h"
#include "base/failure.h"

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
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return false;
  item.Path = path;
  item.Mode = info.stx_mode;
  item.Folder = S_ISDIR(info.stx_mode);
  item.Size = item.Folder ? 0 : info.stx_size;
  item.ModifiedSeconds = info.stx_mtime.tv_sec;
  item.ModifiedFileTime = FileTimeOf(info.stx_mtime);
  item.CreatedFileTime = (info.stx_mask & STATX_BTIME) && info.stx_btime.tv_sec != 0
                             ? FileTimeOf(info.stx_btime) : item.ModifiedFileTime;
  return true;
}

std::vector<std::string> SortedNames(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) throw InputError("cannot read folder " + folder + ": " + std::strerror(errno));
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Adds the folder's files and empty folders below prefix; symbolic links to folders are not
// followed, so that a loop cannot make the walk endless.
void Walk(const std::string& folder, const std::string& prefix,
          const std::vector<std::string>& excludes, Sources& sources) {
  sources.Folders.push_back(folder);
  bool empty = true;
  for (const std::string& name : SortedNames(folder)) {
    const std::string path = folder + "/" + name;
    SourceItem item;
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !StatItem(path, item)) {
      throw InputError("cannot read " + path + ": " + std::strerror(errno));
    }
    if (Excluded(excludes, prefix + name, item.Folder)) {
      ++sources.LeftOut;
      empty = false;
      continue;
    }
    if (item.Folder && S_ISLNK(link.st_mode)) {
      sources.Warnings.push_back(path + ": a symbolic link to a folder, left out");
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
    if (!StatItem(path, item)) throw InputError("cannot read source " + path + ": " + std::strerror(errno));
    if (item.Folder) {
      Walk(path, "", excludes, sources);
    } else if (Lower(path).ends_with(".zip")) {
      sources.Zips.push_back(path);
    } else if (!S_ISREG(item.Mode)) {
      throw InputError("source " + path + " is not a regular file");
    } else {
      item.Name = path.substr(path.rfind('/') + 1);
      if (Excluded(excludes, item.Name, false)) ++sources.LeftOut;
      else sources.Items.push_back(std::move(item));
    }
  }
  std::set<std::string> seen;
  for (const SourceItem& item : sources.Items) {
    if (!seen.insert(Lower(item.Name)).second) {
      throw InputError("two entries would be named " + item.Name + " (names are compared without "
                       "case, as Windows compares them)");
    }
  }
  return sources;
}

void DosTimeOf(std::int64_t unixSeconds, bool utc, std::uint16_t& time, std::uint16_t& date) {
  std::time_t seconds = static_cast<std::time_t>(unixSeconds + (unixSeconds & 1));
  std::tm local {};
  if (utc) gmtime_r(&seconds, &local);
  else localtime_r(&seconds, &local);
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
  time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  date = static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}
