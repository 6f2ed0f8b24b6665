/*
 * Shortens a log for the console when one kind of message fills it. The log is cut into lines,
 * each line is reduced to a kind, and the kinds are counted; a kind above the limit gets a heading
 * and only its first lines, the others stay complete and in order.
 */
#include "shell/diagnostic_groups.h"

#include <map>
#include <vector>

namespace velmora {

namespace {

struct KnownKind {
  std::string_view marker;  // text every message of the kind holds
  std::string_view description;
};

// The first marker found in a message decides its kind.
constexpr KnownKind kKnownKinds[] = {
    {" is too big for ", "recorded precursor m/z too far from the theoretical one"},
    {"Unknown ion: ", "ions of an unknown series, left without modification losses"},
    {"! mod_added.txt line ", "lines of mod_added.txt without a tab, skipped"},
};

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // The line feed stays with its line, so joining the pieces gives back the log unchanged.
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
  // Without a log file there is no place to point to for the messages left out, so nothing is
  // shortened.
  if (log_path.empty()) return log;
  const std::vector<std::string_view> lines = splitLines(log);
  std::vector<std::string> kinds;
  kinds.reserve(lines.size());
  std::map<std::string, size_t> counts;
  for (std::string_view line : lines) {
    kinds.push_back(diagnosticKind(line));
    ++counts[kinds.back()];
  }
  bool any_long = false;
  for (const auto& [kind, count] : counts) any_long = any_long || count > kShownPerKind;
  if (!any_long) return log;

  std::string text;
  std::map<std::string, size_t> shown;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t count = counts[kinds[i]];
    // The value before the increment is used, so 0 marks the first message of a kind, where the
    // heading goes.
    const size_t seen = shown[kinds[i]]++;
    if (count > kShownPerKind && seen == 0)
      text += "! " + std::to_string(count) + " messages of one kind, the first " +
              std::to_string(kShownPerKind) + " here and all in " + log_path + ": " + kinds[i] +
              "\n";
    if (count <= kShownPerKind || seen < kShownPerKind) text += lines[i];
  }
  return text;
}

}  // namespace velmora
