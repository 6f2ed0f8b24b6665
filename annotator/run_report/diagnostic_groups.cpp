#include "run_report/diagnostic_groups.h"

#include <map>
#include <vector>

namespace velmora {

namespace {

struct KnownKind {
  std::string_view marker;  // text every message of the kind holds
  std::string_view description;
};

constexpr KnownKind kKnownKinds[] = {
    {" is too big for ", "recorded precursor m/z too far from the theoretical one"},
    {"Unknown ion: ", "ions of an unknown series, left without modification losses"},
    {"! mod_added.txt line ", "lines of mod_added.txt without a tab, skipped"},
};

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const size_t take = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, take));
    text.remove_prefix(take);
  }
  return lines;
}

}  // namespace

std::string diagnosticKind(std::string_view message) {
  for (const KnownKind& kind : kKnownKinds)
    if (message.find(kind.marker) != std::string_view::npos) return std::string(kind.description);
  std::string_view rest = message;
  if (rest.substr(0, 7) == "! line ") {
    rest.remove_prefix(7);
    while (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') rest.remove_prefix(1);
    if (!rest.empty() && rest[0] == ':') rest.remove_prefix(1);
    while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  }
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' ')) rest.remove_suffix(1);
  return std::string(rest);
}

std::string consoleDiagnostics(const std::string& log, const std::string& log_path) {
  if (log_path.empty()) return log;
  return consoleDiagnostics(
      [&](const std::function<void(std::string_view)>& visit) {
        for (std::string_view line : splitLines(log)) visit(line);
      },
      log_path);
}

std::string consoleDiagnostics(const LogLines& lines, const std::string& log_path) {
  std::map<std::string, size_t> counts;
  if (!log_path.empty()) lines([&](std::string_view line) { ++counts[diagnosticKind(line)]; });
  std::string text;
  std::map<std::string, size_t> shown;
  lines([&](std::string_view line) {
    if (counts.empty()) {  // no log file: the log as it is
      text += line;
      return;
    }
    const std::string kind = diagnosticKind(line);
    const size_t count = counts[kind];
    const size_t seen = shown[kind]++;
    if (count > kShownPerKind && seen == 0)
      text += "! " + std::to_string(count) + " messages of one kind, the first " +
              std::to_string(kShownPerKind) + " here and all in " + log_path + ": " + kind +
              "\n";
    if (count <= kShownPerKind || seen < kShownPerKind) text += line;
  });
  return text;
}

}  // namespace velmora
