/*
 * Splits a Comment line into key=value fields and reads the values as numbers, times or protein
 * lists. A caller takes the fields from commentFields, asks commentKey what each key means and
 * passes the value to the reader that suits it. The fields, units and protein texts are views into
 * the caller's text, so that text must outlive them. Nothing here throws on malformed values: the
 * number readers report through the kind, which has to be checked before the value is used.
 */
#include "library/comment_fields.h"

#include <charconv>
#include <cmath>

namespace velmora {

namespace {

// Folds only ASCII A to Z, so the result does not depend on the locale.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A carriage return is stripped at the end only, where a line with CRLF ending leaves one.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<CommentField> commentFields(std::string_view line) {
  std::vector<CommentField> out;
  // Only the first colon ends the line's prefix; later ones stay in the values. A line without a
  // colon is read from its start.
  if (const size_t colon = line.find(':'); colon != std::string_view::npos) line.remove_prefix(colon + 1);
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '=') ++end;
    if (end >= line.size() || line[end] != '=') {
      // A word without a value ("Consensus").
      while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
      i = end;
      continue;
    }
    const std::string_view key = line.substr(i, end - i);
    size_t v = end + 1;
    std::string_view value;
    if (v < line.size() && line[v] == '"') {
      const size_t close = line.find('"', v + 1);
      // Without a closing quote the value runs to the end of the line. Blanks and "=" inside
      // quotes belong to the value.
      value = line.substr(v + 1, close == std::string_view::npos ? std::string_view::npos : close - v - 1);
      i = close == std::string_view::npos ? line.size() : close + 1;
    } else {
      size_t blank = v;
      while (blank < line.size() && line[blank] != ' ' && line[blank] != '\t') ++blank;
      value = line.substr(v, blank - v);
      i = blank;
    }
    // A field such as "=5" is dropped here, after i has already moved past its value.
    if (!key.empty()) out.push_back({key, trimmed(value)});
  }
  return out;
}

CommentKey commentKey(std::string_view key) {
  struct Row {
    std::string_view key;
    CommentKey kind;
  };
  static constexpr Row kKeys[] = {
      {"Parent", CommentKey::kPrecursor},          {"Mods", CommentKey::kModifications},
      {"iRT", CommentKey::kIrt},                   {"RT", CommentKey::kRetentionTime},
      {"RetentionTime", CommentKey::kRetentionTime}, {"Retention_time", CommentKey::kRetentionTime},
      {"Collision_energy", CommentKey::kCollisionEnergy}, {"CollisionEnergy", CommentKey::kCollisionEnergy},
      {"CE", CommentKey::kCollisionEnergy},        {"NCE", CommentKey::kNormalisedEnergy},
      {"HCD", CommentKey::kHcdEnergy},             {"Inst", CommentKey::kInstrument},
      {"Instrument", CommentKey::kInstrument},     {"Protein", CommentKey::kProtein},
      {"Proteins", CommentKey::kProtein},          {"Scan", CommentKey::kScan},
      {"Source", CommentKey::kSourceFile},         {"Origfile", CommentKey::kSourceFile},
      {"RawFile", CommentKey::kSourceFile},        {"Raw_file", CommentKey::kSourceFile}};
  // Whole keys are compared, so "iRT" cannot match the "RT" row.
  for (const Row& row : kKeys)
    if (sameIgnoringCase(row.key, key)) return row.kind;
  return CommentKey::kOther;
}

NumberText readNumber(std::string_view text) {
  NumberText out;
  text = trimmed(text);
  // from_chars accepts a minus sign but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out.value);
  if (ptr == text.data()) return out;
  // "inf" and "nan" parse without an error and need the isfinite test. "1e999" gives a range error
  // and leaves value at 0.0, yet still counts as a number that is not finite.
  out.kind = ec == std::errc() && std::isfinite(out.value) ? NumberText::Kind::kFinite
                                                           : NumberText::Kind::kNotFinite;
  out.unit = trimmed(text.substr(static_cast<size_t>(ptr - text.data())));
  return out;
}

NumberText retentionSeconds(std::string_view text) {
  NumberText n = readNumber(text);
  // Returned before the unit is looked at, so a caller can tell "inf" from text without a number.
  if (n.kind != NumberText::Kind::kFinite) return n;
  if (n.unit.empty() || n.unit == "s" || n.unit == "sec") return n;
  if (n.unit == "min" || n.unit == "m") {
    // "12.5 min" becomes 750.
    n.value *= 60.0;
    return n;
  }
  // The parsed value and unit stay in n; only the kind marks them as unusable.
  n.kind = NumberText::Kind::kNone;
  return n;
}

std::vector<ProteinText> proteinsOf(std::string_view value) {
  std::vector<ProteinText> out;
  while (!value.empty()) {
    const size_t semicolon = value.find(';');
    const std::string_view one = trimmed(value.substr(0, semicolon));
    value.remove_prefix(semicolon == std::string_view::npos ? value.size() : semicolon + 1);
    // Skips what ";;" or a trailing ";" leaves.
    if (one.empty()) continue;
    const size_t blank = one.find(' ');
    ProteinText p;
    p.accession = one.substr(0, blank);
    if (blank != std::string_view::npos) p.name = trimmed(one.substr(blank + 1));
    out.push_back(p);
  }
  return out;
}

void appendCleanText(std::string& out, std::string_view text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 letters
  // would turn into blanks.
  for (char c : text) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
}

std::string notFiniteWarning(int64_t line, const CommentField& field, const std::string& file) {
  std::string text = "! line " + std::to_string(line) + ": ";
  // Key and value are each cut to 40 bytes, which keeps the warning short.
  appendCleanText(text, field.key.substr(0, 40));
  text += "=";
  appendCleanText(text, field.value.substr(0, 40));
  text += " is not a finite number; left out of " + file + ".\n";
  return text;
}

}  // namespace velmora
