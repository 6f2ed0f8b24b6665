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

// The format check's faults, whose messages name the record's Name line, items and texts: one
// kind per fault, whichever record has it. Tested in this order.
constexpr KnownKind kFaultKinds[] = {
    {" wrong format: without / ", "Name line without a /"},
    {": no peptide before the /", "Name line without a peptide before the /"},
    {" is not a residue.", "letters of the peptide that are not residues"},
    {" are not residues.", "letters of the peptide that are not residues"},
    {" would give more fragments than can be annotated", "peptide too long for its charge"},
    {" residues is longer than ", "peptide longer than the residue limit"},
    {" is outside -99 to 99 and not supported", "charge outside -99 to 99"},
    {": the charge reads as ", "Name line whose charge does not read as a number alone"},
    {": no \"Num peaks: \" line", "record without a \"Num peaks: \" line"},
    {"\" does not hold an m/z and an intensity", "peak line without an m/z and an intensity"},
    {"\" does not hold one quoted annotation", "peak line whose annotation is not one quoted text"},
    {" has no modification in the modification text", "inline mark without its modification"},
    {" does not have mods= for ", "Comment line without Mods="},
    {": modification text of ", "modification text longer than the limit"},
    {": wrong format without ( or /", "modification text without ( or /"},
    {" outside the peptide.", "modification at a position outside the peptide"},
    {" do not match sequence.", "modification on another residue than the peptide has there"},
    {"... has more than ", "glycan name longer than the limit"},
    {" characters is longer than ", "line longer than the limit"},
};

// "NAME" of a message that holds "<before>NAME<after>", or empty.
std::string_view between(std::string_view message, std::string_view before, std::string_view after) {
  const size_t at = message.find(before);
  if (at == std::string_view::npos) return {};
  const size_t begin = at + before.size();
  const size_t end = message.find(after, begin);
  return end == std::string_view::npos ? std::string_view() : message.substr(begin, end - begin);
}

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

std::string faultKind(std::string_view message) {
  for (const KnownKind& kind : kFaultKinds)
    if (message.find(kind.marker) != std::string_view::npos) return std::string(kind.description);
  // A name without a row is told of each record that has it: the kind keeps the name, which is
  // what mod_added.txt needs.
  if (message.substr(0, 7) == "! mod: ") {
    const std::string_view code = between(message, "! mod: ", " in ");
    if (!code.empty()) return "glycan unit without a row: " + std::string(code);
  }
  if (message.substr(0, 7) == "! line " && message.find(" unknown.") != std::string_view::npos) {
    const std::string_view name = between(message, ": mod ", " in ");
    if (!name.empty()) return "modification without a row: " + std::string(name);
  }
  std::string kind = diagnosticKind(message);
  // A message of another kind that begins with the record's Name line: the kind without it.
  if (kind.substr(0, 6) == "Name: ") {
    const size_t end = kind.find_first_of(" \t", 6);
    if (end != std::string::npos) {
      const size_t from = kind.find_first_not_of(" \t", end);
      kind.erase(0, from == std::string::npos ? kind.size() : from);
    }
  }
  return kind;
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
