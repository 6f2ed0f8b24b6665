/*
 * Tallies which glycan evidence the glycopeptide records lack, and writes that tally and the run's
 * hints as HTML sections. Records go in one by one through addEvidence, which counts every lacking
 * piece but keeps rows only for a bounded list of the worst. evidenceSection sorts and cuts a copy
 * of the tally, so the caller need not finish it first. hintsSection does not use the tally.
 */
#include "report/evidence_table.h"

#include <algorithm>

#include "report/markup.h"
#include "run_report/run_hints.h"

namespace velmora {

namespace {

// Rows with distinct order values never tie, so std::sort gives one fixed list although it is not
// stable.
bool before(const EvidenceRow& a, const EvidenceRow& b) {
  return a.count != b.count ? a.count > b.count : a.order < b.order;
}

}  // namespace

void addEvidence(EvidenceTally& t, int64_t order, std::string_view name, const RecordQuality& q) {
  if (!q.glycopeptide) return;
  t.glyco_records += 1;
  for (int i = 0; i < kEvidenceCount; ++i)
    if (q.missing_evidence & (1u << i)) t.lacking[static_cast<size_t>(i)] += 1;
  // A complete record still counts in glyco_records, the divisor of the shares, but gets no row.
  if (q.missing_evidence == 0) return;
  // An early cut loses nothing: a row outside the first kEvidenceRows cannot move into them when
  // more rows come. With 50 rows kept, the cut happens at 200.
  t.rows.push_back({order, std::string(name), q.missing_evidence, __builtin_popcount(q.missing_evidence)});
  // Sorted and cut now and then, so that memory stays bounded.
  if (t.rows.size() >= 4 * kEvidenceRows) finishEvidence(t);
}

void finishEvidence(EvidenceTally& t) {
  std::sort(t.rows.begin(), t.rows.end(), before);
  if (t.rows.size() > kEvidenceRows) t.rows.resize(kEvidenceRows);
}

std::string evidenceSection(const EvidenceTally& t) {
  std::string s = "<section id=\"glycan-evidence\"><h2>Glycan evidence</h2>";
  if (t.glyco_records == 0) return s + "<p>No glycopeptide records.</p></section>";
  s += "<p>What the spectrum of a glycopeptide record lacks for the glycan it claims, from the labels "
       "made: the HexNAc oxonium ion, the NeuAc or NeuGc oxonium ions of a claimed sialic acid, a Y ion "
       "holding a claimed fucose, any Y ion with a part of the glycan, Y0 or Y1.</p>"
       "<table id=\"evidence-shares\"><tr><th>evidence missing</th><th>records</th><th>share</th></tr>";
  for (int i = 0; i < kEvidenceCount; ++i) {
    const int64_t n = t.lacking[static_cast<size_t>(i)];
    // The return for zero records above guards this division. For 3 of 8 records the cell shows
    // 37.5 % and its data-value is 0.3750.
    const double share = static_cast<double>(n) / static_cast<double>(t.glyco_records);
    s += "<tr><th>" + std::string(evidenceName(i)) + "</th><td class=\"n\" id=\"evidence-" +
         evidenceName(i) + "\">" + std::to_string(n) + "</td><td class=\"n\" data-value=\"" +
         number("%.4f", share) + "\">" + number("%.1f %%", 100 * share) + "</td></tr>";
  }
  s += "</table>";
  EvidenceTally sorted = t;
  finishEvidence(sorted);
  if (sorted.rows.empty())
    return s + "<p id=\"evidence-clear\">Every glycopeptide record shows all its glycan evidence.</p></section>";
  s += "<p>The " + std::to_string(sorted.rows.size()) +
       " glycopeptide records with the most evidence missing (at most " + std::to_string(kEvidenceRows) +
       "):</p><table id=\"evidence-records\"><tr><th>record</th><th>name</th><th>evidence missing</th></tr>";
  for (const EvidenceRow& r : sorted.rows) {
    std::string names;
    for (int i = 0; i < kEvidenceCount; ++i)
      if (r.missing & (1u << i)) names += (names.empty() ? "" : ", ") + std::string(evidenceName(i));
    // order counts from 0, the page from 1.
    s += "<tr><td class=\"n\">" + std::to_string(r.order + 1) + "</td><td>" + escaped(r.name) + "</td><td>" +
         names + "</td></tr>";
  }
  return s + "</table></section>";
}

std::string hintsSection(const std::vector<std::string>& hints) {
  std::string s = "<section id=\"hints\"><h2>Hints</h2>";
  if (hints.empty()) return s + "<p id=\"no-hints\">None: nothing in the records points at a wrong "
                                "tolerance, a calibration offset or isotope precursors.</p></section>";
  s += "<ul id=\"hint-list\">";
  for (std::string hint : hints) {
    // rfind from position 0 can match only at the start, so a mark further inside the hint stays.
    if (hint.rfind(kHintMark, 0) == 0) hint.erase(0, kHintMark.size());
    while (!hint.empty() && hint.back() == '\n') hint.pop_back();
    s += "<li>" + escaped(hint) + "</li>";
  }
  return s + "</ul></section>";
}

}  // namespace velmora
