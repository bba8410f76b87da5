// "Newer" for the overwrite mode that replaces only older files: an entry's time against an
// existing file's, at the 2-second edge, for NTFS times and for MS-DOS times in local time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "extract/entry_time.h"
#include "support/core_test.h"

namespace {
constexpr std::uint64_t Second = 10'000'000;           // FILETIME steps
constexpr std::uint64_t UnixEpoch = 116444736000000000;  // 1970-01-01 as a FILETIME

std::uint64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<std::uint64_t>(timegm(&t)) * Second + UnixEpoch;
}

// An entry with a DOS time, or with NTFS times (creation set, so that they count).
ArchiveEntry DosEntry(int hour, int minute, int second) {
  ArchiveEntry entry = {};
  entry.DosDate = static_cast<std::uint16_t>(((2027 - 1980) << 9) | (1 << 5) | 4);  // 2027-01-04
  entry.DosTime = static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
  return entry;
}

ArchiveEntry NtfsEntry(std::uint64_t modified) {
  ArchiveEntry entry = DosEntry(0, 0, 0);
  entry.NtfsCreated = 1;
  entry.NtfsModified = modified;
  return entry;
}

// Local time one hour ahead of UTC, without daylight saving, for the DOS times.
class EntryTimeTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    if (const char* zone = std::getenv("TZ")) saved_ = zone;
    ::setenv("TZ", "<+01>-1", 1);
    ::tzset();
  }
  void TearDown() override {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
    CoreTest::TearDown();
  }
  std::optional<std::string> saved_;
};

TEST_F(EntryTimeTest, NewerMeansMoreThanTwoSecondsLaterInUtc) {
  const std::uint64_t noon = Utc(2027, 1, 4, 12, 0, 0);
  const struct {
    const char* What;
    ArchiveEntry Entry;
    std::uint64_t File;
    bool Newer;
  } rows[] = {
      {"NTFS, 2 s later", NtfsEntry(noon + 2 * Second), noon, false},
      {"NTFS, 2 s and 100 ns later", NtfsEntry(noon + 2 * Second + 1), noon, true},
      {"NTFS, the same time", NtfsEntry(noon), noon, false},
      {"NTFS, older", NtfsEntry(noon), noon + 10 * Second, false},
      {"NTFS, an hour later", NtfsEntry(noon + 3600 * Second), noon, true},
      {"NTFS, no file time", NtfsEntry(noon), 0, true},
      {"NTFS, no entry time", NtfsEntry(0), noon, false},
      // 13:00:04 local is 12:00:04 UTC.
      {"DOS, 2 s later", DosEntry(13, 0, 4), noon + 2 * Second, false},
      {"DOS, 2 s and 100 ns later", DosEntry(13, 0, 4), noon + 2 * Second - 1, true},
      {"DOS, 4 s later", DosEntry(13, 0, 4), noon, true},
      {"DOS, local time taken for UTC would be newer", DosEntry(13, 0, 4), noon + 3600 * Second, false},
      {"DOS, an hour later", DosEntry(14, 0, 4), noon + 3600 * Second, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(EntryIsNewer(row.Entry, row.File), row.Newer) << row.What;
  }
}

TEST_F(EntryTimeTest, NtfsTimesCountOnlyWithACreationTime) {
  ArchiveEntry entry = DosEntry(13, 0, 4);
  entry.NtfsModified = Utc(2030, 1, 1, 0, 0, 0);
  EXPECT_EQ(EntryWriteTime(entry), Utc(2027, 1, 4, 12, 0, 4)) << "the DOS time, as the extraction sets it";
  entry.NtfsCreated = 1;
  EXPECT_EQ(EntryWriteTime(entry), Utc(2030, 1, 1, 0, 0, 0));
  EXPECT_EQ(EntryWriteTime(DosEntry(0, 0, 0)), Utc(2027, 1, 3, 23, 0, 0));
}
}  // namespace
