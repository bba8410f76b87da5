#include "text/entry_times.h"

#include <cstdio>

namespace {
constexpr std::uint64_t UnitsPerSecond = 10'000'000;
constexpr std::uint64_t SecondsPerDay = 86'400;
constexpr std::int64_t DaysFrom1601To1970 = 134'774;

struct CivilDate {
  std::int64_t Year;
  unsigned Month, Day;
};

// The proleptic Gregorian date of a day counted from 1970-01-01 (negative before it), by eras
// of 400 years that begin on 1 March.
CivilDate CivilFromDays(std::int64_t days) {
  days += 719'468;  // from 0000-03-01
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
  CivilDate date;
  date.Day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  date.Month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  date.Year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (date.Month <= 2 ? 1 : 0);
  return date;
}
}  // namespace

std::string DosTimeText(std::uint16_t date, std::uint16_t time) {
  char text[24];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", 1980u + (date >> 9),
                (date >> 5) & 15u, date & 31u, time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
  return text;
}

std::string FileTimeText(std::uint64_t fileTime) {
  const std::uint64_t seconds = fileTime / UnitsPerSecond;
  const std::uint64_t ofDay = seconds % SecondsPerDay;
  const CivilDate date =
      CivilFromDays(static_cast<std::int64_t>(seconds / SecondsPerDay) - DaysFrom1601To1970);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02u.%07uZ",
                static_cast<long long>(date.Year), date.Month, date.Day,
                static_cast<unsigned>(ofDay / 3600), static_cast<unsigned>(ofDay / 60 % 60),
                static_cast<unsigned>(ofDay % 60), static_cast<unsigned>(fileTime % UnitsPerSecond));
  return text;
}
