/*
 * Reads one row's modification text entry by entry and sorts each entry into a translated group, a
 * position that does not fit the peptide, or an unknown modification. An entry goes through the
 * fixed patterns first, then is parsed into site, number and mass, checked against the peptide,
 * and looked up by mass. The job is only read here, so everything learned goes back in the
 * returned AssignedMods.
 */
#include "assigned_modifications.h"

#include <charconv>
#include <cmath>

#include "name_tables.h"
#include "text_fields.h"

namespace trascon {

namespace {

// The number must fill the whole text in fixed notation: "15.9949" passes, while "+15.9949" and
// "1e3" fail. from_chars also reads "inf" and "nan", hence the finiteness check.
bool readNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

const char* siteLabel(ModSite site) { return site == ModSite::NTerm ? "N-term" : "C-term"; }

}  // namespace

// For "5M(15.9949)" the parenthesis is at 2 and the size is 11, so the mass is the 7 characters
// from 3. After a false return, parsed may be partly filled.
bool parseAssignedEntry(const std::string& entry, AssignedEntry& parsed) {
  const std::size_t open = entry.find('(');
  if (open == std::string::npos || entry.size() < open + 3 || entry.back() != ')') return false;
  parsed.mass_text = entry.substr(open + 1, entry.size() - open - 2);
  if (!readNumber(parsed.mass_text, parsed.mass)) return false;
  const std::string head = entry.substr(0, open);
  if (head == "N-term" || head == "C-term") {
    parsed.site = head == "N-term" ? ModSite::NTerm : ModSite::CTerm;
    return true;
  }
  parsed.site = ModSite::Residue;
  const std::size_t digits = head.find_first_not_of("0123456789");
  // Exactly one character must follow at least one digit: "12N" passes, "N", "12" and "12NG" do
  // not.
  if (digits == 0 || digits == std::string::npos || digits + 1 != head.size()) return false;
  parsed.residue = head[digits];
  parsed.number = leadingInteger(head);
  return parsed.residue >= 'A' && parsed.residue <= 'Z' && parsed.number > 0;
}

AssignedMods translateAssignedMods(const ConverterJob& job, const std::string& peptide,
                                   const std::string& assigned, const std::vector<double>& glycan_masses) {
  AssignedMods result;
  const long long length = static_cast<long long>(peptide.size());
  for (const std::string& entry : splitText(removeChar(assigned, ' '), ',')) {
    if (entry.empty()) continue;
    bool fixed = false;
    for (const auto& [pattern, written] : job.msfragger_fixed_mods) {
      if (!contains(entry, pattern)) continue;
      fixed = true;
      const long long position = leadingInteger(entry) - 1;
      // An entry without a leading number gives position -1 and so counts as off its residue.
      if (position < 0 || position >= length || peptide[static_cast<std::size_t>(position)] != written[0])
        result.off_residue.push_back(entry);
      else
        result.groups.push_back(formatModGroup(position, written));
    }
    if (fixed) continue;

    AssignedEntry parsed;
    if (!parseAssignedEntry(entry, parsed)) {
      // The empty residue marks an entry that could not be read; noteUnknownModifications then
      // tells such entries apart by their text.
      result.unknown.push_back({"", "", entry});
      continue;
    }
    const long long position = parsed.site == ModSite::NTerm   ? 0
                               : parsed.site == ModSite::CTerm ? length - 1
                                                               : parsed.number - 1;
    // Keeps the indexing below in range. With an empty peptide both termini fail here, as position
    // 0 is not below length 0 and the C-terminus gives -1.
    if (position < 0 || position >= length ||
        (parsed.site == ModSite::Residue && peptide[static_cast<std::size_t>(position)] != parsed.residue)) {
      result.off_residue.push_back(entry);
      continue;
    }
    const char residue = peptide[static_cast<std::size_t>(position)];
    bool glycan = false;
    if (parsed.site == ModSite::Residue && residue == 'N')
      for (double mass : glycan_masses) glycan |= std::fabs(mass - parsed.mass) <= kModMassTolerance;
    // The glycan is neither a group nor an unknown modification, so the row is not refused for it.
    if (glycan) continue;

    // Both are true for a peptide of one residue.
    const bool at_n = position == 0, at_c = position == length - 1;
    const MassModification* row =
        findMassModification(job.user_mass_mods, parsed.site, residue, at_n, at_c, parsed.mass);
    // The built-in table is asked only when no user row matches, so a user's row takes precedence.
    if (row == nullptr)
      row = findMassModification(job.builtin_mass_mods, parsed.site, residue, at_n, at_c, parsed.mass);
    if (row == nullptr) {
      const std::string label = parsed.site == ModSite::Residue ? std::string(1, residue) : siteLabel(parsed.site);
      result.unknown.push_back({label, parsed.mass_text, entry});
      continue;
    }
    result.groups.push_back(formatModGroup(position, std::string(1, residue) + "," + row->name));
  }
  return result;
}

}  // namespace trascon
