/*
 * Reads the time limit from the environment and levels the items' times and modes in place, so it
 * has to run before they are packed.
 */
#include "zip/reproducible.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "base/failure.h"

std::optional<std::int64_t> SourceDateEpoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr) return std::nullopt;
  const std::string text = value;
  // Twelve digits at most keep the number within what stoll can return; signs and spaces are
  // refused too.
  const bool digits = !text.empty() && text.size() <= 12 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) {
    throw UsageError("SOURCE_DATE_EPOCH must be a decimal number of seconds since 1970, not '" +
                     text + "'");
  }
  return std::stoll(text);
}

void MakeReproducible(std::vector<SourceItem>& items, std::int64_t epoch) {
  const std::uint64_t epochFileTime = FileTimeOfUnix(epoch);
  for (SourceItem& item : items) {
    if (item.ModifiedSeconds > epoch) item.ModifiedSeconds = epoch;
    if (item.ModifiedFileTime > epochFileTime) item.ModifiedFileTime = epochFileTime;
    if (item.CreatedFileTime > epochFileTime) item.CreatedFileTime = epochFileTime;
    item.UtcDosTime = true;
    std::uint32_t mode = item.Mode & S_IFMT;
    // A regular file of mode 0775 becomes 0755, and one of mode 0464 becomes 0644 and then 0444,
    // as its owner cannot write it.
    mode |= item.Folder || (item.Mode & S_IXUSR) ? 0755 : 0644;
    if (!(item.Mode & S_IWUSR)) mode &= ~0222u;
    item.Mode = mode;
  }
}
