// The report's pieces on plain data: escaping, histograms, the collector and the page.

#include <gtest/gtest.h>

#include "report/histogram.h"
#include "report/markup.h"
#include "report/quality_data.h"
#include "report/quality_page.h"
#include "report/record_view.h"
#include "report/svg_plots.h"

namespace velmora {
namespace {

TEST(ReportMarkup, EscapesEveryMarkupCharacter) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"AAK/2", "AAK/2"},
      {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;"},
      {"</svg><script>", "&lt;/svg&gt;&lt;script&gt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(escaped(c.text), c.escaped) << c.text;
}

TEST(ReportHistogram, NearestRankQuantilesAndClampedValues) {
  Histogram h = makeHistogram(0.0, 1.0, 10);
  for (double v : {0.05, 0.15, 0.15, 0.95, 1.0, 1.5, -0.2}) addValue(h, v);
  EXPECT_EQ(h.total, 7);
  EXPECT_EQ(h.outside, 2);  // 1.5 and -0.2; 1.0 belongs to the last bin
  const struct {
    double q, value;
  } cases[] = {{0.1, 0.05}, {0.25, 0.05}, {0.5, 0.15}, {0.75, 0.95}, {1.0, 0.95}};
  for (const auto& c : cases) EXPECT_NEAR(quantile(h, c.q), c.value, 1e-12) << c.q;
  EXPECT_EQ(coarse(h, 2), (std::vector<int64_t>{4, 3}));
  EXPECT_EQ(quantile(makeHistogram(0, 1, 4), 0.5), 0.0);
}

RecordView view(const char* name, double unassigned, std::vector<PeakView> peaks,
                std::vector<LabelView> labels, bool glyco = false) {
  RecordView v;
  v.name = name;
  v.peptide = "PEPTIDE";
  v.charge = 2;
  v.glycopeptide = glyco;
  v.unassigned_fraction = unassigned;
  v.peaks = std::move(peaks);
  v.labels = std::move(labels);
  v.nterm.assign(7, 0);
  v.cterm.assign(7, 0);
  v.label_text = [](size_t peak) { return "<y" + std::to_string(peak) + ">"; };
  return v;
}

TEST(ReportCollector, CountsFamiliesSharesIntensityAndKeepsTheSelection) {
  QualityData d = makeQualityData(20, true, {"C/2", "missing/1"});
  // A peak labelled b and y gives half of its intensity to each.
  addRecord(d, view("A/2", 0.5, {{100, 10, 0, 2, true}, {200, 10, 2, 0, true}},
                    {{ReportFamily::kB, 0, -1, 1, 1.0}, {ReportFamily::kY, 0, -1, 2, 3.0}}));
  addRecord(d, view("B/2", 0.0, {{100, 30, 0, 1, true}}, {{ReportFamily::kY, 0, -1, 2, -2.0}}));
  addRecord(d, view("C/2", 0.25,
                    {{300, 40, 0, 2, true}, {400, 0, 2, 1, false}},
                    {{ReportFamily::kOxonium, 0, -1, 7, 0.0}, {ReportFamily::kOxonium, 1, -1, 7, 0.0},
                     {ReportFamily::kYIon, 0, 1, 9, 0.0}},
                    true));
  EXPECT_EQ(d.records, 3);
  EXPECT_EQ(d.peaks, 5);
  EXPECT_EQ(d.assigned_peaks, 4);
  EXPECT_DOUBLE_EQ(d.assigned_intensity, 80);
  const auto& b = d.families[static_cast<size_t>(ReportFamily::kB)];
  const auto& y = d.families[static_cast<size_t>(ReportFamily::kY)];
  EXPECT_EQ(b.records, 1);
  EXPECT_EQ(y.records, 2);
  EXPECT_DOUBLE_EQ(b.intensity, 5);
  EXPECT_DOUBLE_EQ(y.intensity, 35);
  EXPECT_EQ(y.labels, 2);
  EXPECT_NEAR(quantile(y.errors, 0.5), -2.0, 0.05);
  // Two labels of one oxonium ion are one ion found; Y1 is a ladder step.
  EXPECT_EQ(d.glyco_records, 1);
  EXPECT_EQ(d.oxonium_per_record[1], 1);
  EXPECT_EQ(d.ladder_records[1], 1);
  EXPECT_EQ(d.ladder_per_record[1], 1);
  EXPECT_NEAR(quantile(d.intensity_share, 0.5), 0.75, 1e-4);
  // Record C: one counted peak, assigned.
  EXPECT_EQ(d.peak_share.total, 3);
  ASSERT_EQ(d.worst.size(), 3u);
  EXPECT_EQ(d.worst[0].name, "A/2");
  EXPECT_EQ(d.best[0].name, "B/2");
  ASSERT_EQ(d.named.size(), 1u);
  EXPECT_EQ(d.named[0].peaks[0].text, "<y0>");
  EXPECT_EQ(d.wanted, std::vector<std::string>{"missing/1"});
}

TEST(ReportCollector, KeepsTenWorstAndTenBest) {
  QualityData d = makeQualityData(0.4, false, {});
  for (int i = 0; i < 50; ++i) {
    const std::string name = "R" + std::to_string(i);
    addRecord(d, view(name.c_str(), (i * 37 % 50) / 50.0, {}, {}));
  }
  ASSERT_EQ(d.worst.size(), kShownPerEnd);
  ASSERT_EQ(d.best.size(), kShownPerEnd);
  for (size_t i = 0; i < kShownPerEnd; ++i) {
    EXPECT_NEAR(d.worst[i].assigned, 1.0 - (49 - static_cast<double>(i)) / 50.0, 1e-12);
    EXPECT_NEAR(d.best[i].assigned, 1.0 - static_cast<double>(i) / 50.0, 1e-12);
  }
}

TEST(ReportPage, SelfContainedWithEveryLibraryTextEscaped) {
  QualityData d = makeQualityData(20, true, {"<i>x</i>"});
  addRecord(d, view("<script>alert(1)</script>/2", 0.1, {{150, 5, 0, 1, true}},
                    {{ReportFamily::kB, 0, -1, 0, 0.5}}));
  RunFacts run;
  run.input = "lib<1>.msp";
  run.warnings = {{"precursor & <mz>", 3}};
  const std::string page = qualityPage(d, run);
  for (const char* absent : {"<script", "<i>", "lib<1>", "<y0>", "& <mz>", "src=", "href=", "@import"})
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  for (const char* present : {"&lt;script&gt;alert(1)", "&lt;y0&gt;", "lib&lt;1&gt;.msp",
                              "precursor &amp; &lt;mz&gt;: 3", "Not in the library: &lt;i&gt;x",
                              "id=\"spectrum-1\"", "id=\"errors-b\"", "id=\"no-glycopeptides\""})
    EXPECT_NE(page.find(present), std::string::npos) << present;
  // The only address in the page names the SVG namespace.
  for (size_t at = page.find("http"); at != std::string::npos; at = page.find("http", at + 1))
    EXPECT_EQ(page.compare(at, 26, "http://www.w3.org/2000/svg"), 0) << page.substr(at, 40);
}

}  // namespace
}  // namespace velmora
