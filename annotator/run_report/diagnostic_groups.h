#pragma once
// The diagnostic log as the console shows it: a kind of message that came many times (a
// precursor warning on every record, say) is shown with its count and its first messages only,
// the full log being in the log file.

#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// Messages of one kind shown in full; beyond this the kind is cut short.
inline constexpr size_t kShownPerKind = 5;

// What makes two messages of one kind: a known kind's description, or else the message
// without its "! line <n>" location.
std::string diagnosticKind(std::string_view message);
// The same, with every fault the format check finds one kind whatever record it names (for
// the report, which counts the messages by kind).
std::string faultKind(std::string_view message);

// The log for the console. With a log file (`log_path` not empty) a kind of more than
// kShownPerKind messages gets a line with its count before its first message, and its later
// messages are left out; without one, or with no such kind, the log is returned unchanged.
std::string consoleDiagnostics(const std::string& log, const std::string& log_path);
// The same over a log given line by line: `lines` calls its argument with every line in order,
// and is called twice.
using LogLines = std::function<void(const std::function<void(std::string_view line)>&)>;
std::string consoleDiagnostics(const LogLines& lines, const std::string& log_path);

}  // namespace velmora
