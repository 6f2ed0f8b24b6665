#pragma once

#include <ctime>
#include <ostream>
#include <string>

namespace trascon {

// Local time in the 24-character calendar form, e.g. "Tue Dec 15 06:51:52 2026".
std::string calendarTime(std::time_t when);
// The message, the current local time, a line feed and one empty line.
void printTimestamp(std::ostream& console, const std::string& message);

}  // namespace trascon
