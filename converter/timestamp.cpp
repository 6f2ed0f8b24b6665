/*
 * Formats local time with fixed English names, independent of the locale, and prints it after a
 * message.
 */
#include "timestamp.h"

#include <cstdio>

namespace trascon {

std::string calendarTime(std::time_t when) {
  static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  // localtime_r fills the caller's own structure, so concurrent calls share no static buffer.
  localtime_r(&when, &local);
  char buffer[64];
  // The day is padded to three places, giving "Dec 15" but "Dec  5", which keeps the length
  // constant.
  std::snprintf(buffer, sizeof buffer, "%s %s%3d %02d:%02d:%02d %d", kWeekdays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_year + 1900);
  return buffer;
}

void printTimestamp(std::ostream& console, const std::string& message) {
  console << message << calendarTime(std::time(nullptr)) << "\n\n";
  console.flush();
}

}  // namespace trascon
