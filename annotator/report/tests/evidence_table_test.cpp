// The report's glycan evidence: shares per missing piece over the glycopeptide records, and the
// records with the most missing, at most 50, most first and then in library order.

#include <gtest/gtest.h>

#include "report/evidence_table.h"

namespace velmora {
namespace {

RecordQuality glyco(unsigned missing) {
  RecordQuality q;
  q.glycopeptide = true;
  q.missing_evidence = missing;
  return q;
}

TEST(EvidenceTable, CountsEachMissingPieceAndListsTheRecordsMissingMost) {
  EvidenceTally t;
  addEvidence(t, 0, "plain/2", RecordQuality{});  // no glycopeptide: not counted
  addEvidence(t, 1, "clear/2", glyco(0));
  addEvidence(t, 2, "one/2", glyco(kNoNeuAcOxonium));
  addEvidence(t, 3, "three/2", glyco(kNoNeuAcOxonium | kNoYIon | kNoY0OrY1));
  addEvidence(t, 4, "other-one/2", glyco(kNoFucoseYIon));
  EXPECT_EQ(t.glyco_records, 4);
  EXPECT_EQ(t.lacking[1], 2);  // NeuAc
  EXPECT_EQ(t.lacking[3], 1);  // fucose
  EXPECT_EQ(t.lacking[0], 0);
  finishEvidence(t);
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0].name, "three/2");
  EXPECT_EQ(t.rows[1].name, "one/2");  // ties in library order
  EXPECT_EQ(t.rows[2].name, "other-one/2");
  const std::string html = evidenceSection(t);
  EXPECT_NE(html.find("<th>no-NeuAc-oxonium</th><td class=\"n\" id=\"evidence-no-NeuAc-oxonium\">2</td>"
                      "<td class=\"n\" data-value=\"0.5000\">50.0 %</td>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<td class=\"n\">4</td><td>three/2</td><td>no-NeuAc-oxonium, no-Y-ion, no-Y0-Y1</td>"),
            std::string::npos)
      << html;
}

TEST(EvidenceTable, KeepsFiftyRecordsWhateverTheLibrary) {
  EvidenceTally t;
  for (int i = 0; i < 1000; ++i) {
    addEvidence(t, i, "r/2", glyco(i % 7 == 0 ? kNoHexNAcOxonium | kNoYIon : kNoYIon));
    EXPECT_LE(t.rows.size(), 4 * kEvidenceRows);
  }
  finishEvidence(t);
  ASSERT_EQ(t.rows.size(), kEvidenceRows);
  // The 143 records missing two come first; of them the first 50 in library order.
  for (size_t k = 0; k < kEvidenceRows; ++k) EXPECT_EQ(t.rows[k].order, static_cast<int64_t>(7 * k));
  EXPECT_NE(hintsSection({"Hint: the library may need recalibration\n"}).find("<li>the library may need recalibration</li>"),
            std::string::npos);
  EXPECT_NE(hintsSection({}).find("id=\"no-hints\""), std::string::npos);
}

}  // namespace
}  // namespace velmora
