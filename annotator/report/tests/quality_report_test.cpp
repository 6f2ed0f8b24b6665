// The report's pieces on plain data: escaping, histograms, the collector and the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "report_figures/histogram.h"
#include "report/markup.h"
#include "report/quality_data.h"
#include "report/quality_page.h"
#include "report_figures/record_figures.h"
#include "report_figures/record_view.h"
#include "report/svg_plots.h"

namespace velmora {
namespace {

// Slashes pass unchanged, so a name such as AAK/2 stays readable, while both quote characters are
// replaced as well, which matters once a text stands inside an attribute. The second case also
// shows that the ampersands brought in by the replacements are not escaped again.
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

// Ten bins of width 0.1 hold 2, 2 and 3 values in the first, second and last bin, since -0.2 and
// 1.5 are clamped into the end bins and still count in the total. A quantile takes the bin holding
// rank ceil(q * 7) and returns its centre: q = 0.5 gives rank 4, in the second bin, hence 0.15,
// and q = 1.0 gives 0.95 rather than 1.0. An empty histogram answers 0.
TEST(ReportHistogram, NearestRankQuantilesAndClampedValues) {
  Histogram h = makeHistogram(0.0, 1.0, 10);
  for (double v : {0.05, 0.15, 0.15, 0.95, 1.0, 1.5, -0.2}) addValue(h, v);
  EXPECT_EQ(h.total, 7);
  EXPECT_EQ(h.outside, 2);  // 1.5 and -0.2; 1.0 belongs to the last bin
  const struct {
    double q, value;
  } cases[] = {{0.1, 0.05}, {0.25, 0.05}, {0.5, 0.15}, {0.75, 0.95}, {1.0, 0.95}};
  for (const auto& c : cases) EXPECT_NEAR(quantile(h, c.q), c.value, 1e-12) << c.q;
  // Two groups of five bins each: 2 + 2 values below 0.5 and 3 above.
  EXPECT_EQ(coarse(h, 2), (std::vector<int64_t>{4, 3}));
  EXPECT_EQ(quantile(makeHistogram(0, 1, 4), 0.5), 0.0);
}

// Builds a record with a fixed peptide and charge, so that a test spells out just the peaks, the
// labels and the unassigned share. A peak's third and fourth values are the index of its first
// label and its number of labels, so the labels must be listed in peak order.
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
  // One entry for each of the seven residues of PEPTIDE; the length has to follow the peptide.
  v.nterm.assign(7, 0);
  v.cterm.assign(7, 0);
  // The text carries angle brackets on purpose: the page test looks for it in escaped form.
  v.label_text = [](size_t peak) { return "<y" + std::to_string(peak) + ">"; };
  return v;
}

// Figures gathered by one thread and joined at once, as a run on one thread makes them.
struct OneThread {
  OneThread(double tolerance, bool ppm, const std::vector<std::string>& names)
      : settings(makeFigureSettings(tolerance, ppm, names)), data(makeQualityData(tolerance, ppm, names)) {}
  void add(const RecordView& v) {
    clearFigures(piece);
    gatherView(v, settings, thread, piece);
    joinRecord(data, gathered(piece, 0));
  }
  FigureSettings settings;
  ThreadFigures thread;
  PieceFigures piece;
  QualityData data;
};

TEST(ReportCollector, CountsFamiliesSharesIntensityAndKeepsTheSelection) {
  OneThread run(20, true, {"C/2", "missing/1"});
  QualityData& d = run.data;
  // A peak labelled b and y gives half of its intensity to each.
  run.add(view("A/2", 0.5, {{100, 10, 0, 2, true}, {200, 10, 2, 0, true}},
               {{ReportFamily::kB, 0, -1, 1, 1.0}, {ReportFamily::kY, 0, -1, 2, 3.0}}));
  run.add(view("B/2", 0.0, {{100, 30, 0, 1, true}}, {{ReportFamily::kY, 0, -1, 2, -2.0}}));
  run.add(view("C/2", 0.25,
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
  EXPECT_DOUBLE_EQ(familyIntensity(b), 5);
  EXPECT_DOUBLE_EQ(familyIntensity(y), 35);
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
  ASSERT_EQ(d.lowest.size(), 3u);
  EXPECT_EQ(d.lowest[0].name, "A/2");
  EXPECT_EQ(d.highest[0].name, "B/2");
  ASSERT_EQ(d.named.size(), 1u);
  EXPECT_EQ(d.named[0].peaks[0].text, "<y0>");
  EXPECT_EQ(d.wanted, std::vector<std::string>{"missing/1"});
}

TEST(ReportCollector, KeepsTenWorstAndTenBest) {
  OneThread run(0.4, false, {});
  const QualityData& d = run.data;
  for (int i = 0; i < 50; ++i) {
    const std::string name = "R" + std::to_string(i);
    run.add(view(name.c_str(), (i * 37 % 50) / 50.0, {}, {}));
  }
  ASSERT_EQ(d.lowest.size(), kShownPerEnd);
  ASSERT_EQ(d.highest.size(), kShownPerEnd);
  for (size_t i = 0; i < kShownPerEnd; ++i) {
    EXPECT_NEAR(d.lowest[i].assigned, 1.0 - (49 - static_cast<double>(i)) / 50.0, 1e-12);
    EXPECT_NEAR(d.highest[i].assigned, 1.0 - static_cast<double>(i) / 50.0, 1e-12);
  }
}

// The threads of a run each take the next piece of records as they come free, gather its
// figures alone, and the pieces are joined in library order up to where the run stopped: the
// records drawn are those of one thread joining every written record, ties going to the
// earlier record.
TEST(ReportCollector, ThreadsAndPiecesDrawTheSameRecordsAsOneThread) {
  const int kRecords = 400;
  std::vector<std::string> names;
  std::vector<double> unassigned;
  uint32_t seed = 7;
  for (int i = 0; i < kRecords; ++i) {
    seed = seed * 1103515245u + 12345u;
    names.push_back("R" + std::to_string(i) + "/2");
    unassigned.push_back(static_cast<double>((seed >> 16) % 23) / 22.0);  // many ties
  }
  const struct {
    size_t threads, piece;
    int written;  // records written before the run stopped
  } cases[] = {{1, 7, kRecords}, {3, 5, kRecords}, {4, 1, kRecords}, {8, 13, kRecords},
               {3, 9, 250}, {5, 4, 61}, {2, 50, 3}};
  for (const auto& c : cases) {
    // The reference: every written record ranked by its share, the earlier first on a tie.
    std::vector<int> order(static_cast<size_t>(c.written));
    for (int i = 0; i < c.written; ++i) order[static_cast<size_t>(i)] = i;
    const auto firstOf = [&](auto before) {
      std::vector<int> ranked = order;
      std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) {
        return before(1 - unassigned[static_cast<size_t>(a)], 1 - unassigned[static_cast<size_t>(b)]);
      });
      ranked.resize(std::min(ranked.size(), kShownPerEnd));
      return ranked;
    };
    const std::vector<int> lowest = firstOf(std::less<double>());
    const std::vector<int> highest = firstOf(std::greater<double>());

    const FigureSettings settings = makeFigureSettings(20, true, {"R5/2", "R399/2"});
    QualityData d = makeQualityData(20, true, {"R5/2", "R399/2"});
    std::vector<ThreadFigures> threads(c.threads);
    std::vector<PieceFigures> pieces;
    // Piece k goes to thread k % threads: each thread's pieces come in library order.
    for (int first = 0, k = 0; first < kRecords; first += static_cast<int>(c.piece), ++k) {
      PieceFigures& piece = pieces.emplace_back();
      for (int i = first; i < std::min(kRecords, first + static_cast<int>(c.piece)); ++i)
        gatherView(view(names[static_cast<size_t>(i)].c_str(), unassigned[static_cast<size_t>(i)], {}, {}),
                   settings, threads[static_cast<size_t>(k) % c.threads], piece);
    }
    int joined = 0;
    for (const PieceFigures& piece : pieces)
      for (size_t i = 0; i < piece.records.size() && joined < c.written; ++i, ++joined)
        joinRecord(d, gathered(piece, i));
    const auto namesOf = [](const std::vector<ShownRecord>& shown) {
      std::vector<int> out;
      for (const ShownRecord& r : shown) out.push_back(std::stoi(r.name.substr(1)));
      return out;
    };
    const std::string what = std::to_string(c.threads) + " threads, pieces of " +
                             std::to_string(c.piece) + ", " + std::to_string(c.written) + " written";
    EXPECT_EQ(namesOf(d.lowest), lowest) << what;
    EXPECT_EQ(namesOf(d.highest), highest) << what;
    for (const ShownRecord& r : d.lowest) EXPECT_EQ(r.order, std::stoi(r.name.substr(1))) << what;
    EXPECT_EQ(namesOf(d.named).size(), c.written > 399 ? 2u : c.written > 5 ? 1u : 0u) << what;
  }
}

TEST(ReportPage, SelfContainedWithEveryLibraryTextEscaped) {
  OneThread one(20, true, {"<i>x</i>"});
  const QualityData& d = one.data;
  one.add(view("<script>alert(1)</script>/2", 0.1, {{150, 5, 0, 1, true}},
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

TEST(ReportPlots, AxesOfRoundStepsEndOnATick) {
  const struct {
    double span;
    int parts;
    double step;
  } steps[] = {{100, 10, 10}, {590, 8, 100}, {1, 4, 0.5}, {40, 8, 5}, {0.8, 8, 0.1},
               {7, 4, 2}, {1500, 8, 200}, {0.02, 4, 0.005}};
  for (const auto& c : steps) EXPECT_DOUBLE_EQ(roundStep(c.span, c.parts), c.step) << c.span;
  const struct {
    double low, high;
    RoundAxis axis;
  } axes[] = {{63.2, 651.7, {0, 700, 100}},   {-20, 20, {-20, 20, 5}},
              {-0.4, 0.4, {-0.4, 0.4, 0.1}},  {148.1, 1851.9, {0, 2000, 500}},
              {500, 500, {500, 501, 0.2}}};
  for (const auto& c : axes) {
    const RoundAxis a = roundAxis(c.low, c.high, 8);
    EXPECT_NEAR(a.low, c.axis.low, 1e-9) << c.low;
    EXPECT_NEAR(a.high, c.axis.high, 1e-9) << c.high;
    EXPECT_NEAR(a.step, c.axis.step, 1e-9) << c.low;
  }
  // A spectrum from 63.2 to 651.7: ticks 0, 100 .. 700, the last one drawn.
  ShownRecord r;
  r.name = "PEPTIDEK/2";
  r.peptide = "PEPTIDEK";
  r.peaks = {{63.2, 10, ReportFamily::kCount, {}}, {651.7, 5, ReportFamily::kCount, {}}};
  const std::string svg = spectrumPlot(r, 20, "ppm", "s");
  for (const char* tick : {">0</text>", ">100</text>", ">700</text>"})
    EXPECT_NE(svg.find(tick), std::string::npos) << tick;
  EXPECT_EQ(svg.find(">800</text>"), std::string::npos);
}

TEST(ReportPlots, LabelsThatWouldOverlapAStrongerOneAreLeftOut) {
  // A label's text runs up and to the right at 60 degrees; its letters stand 11.5 px across.
  const double along_x = 0.5, along_y = -std::sqrt(3.0) / 2;
  const struct {
    const char* what;
    std::vector<SlantedLabel> labels;
    std::vector<bool> written;
  } cases[] = {
      {"far apart", {{100, 200, 60}, {300, 200, 60}}, {true, true}},
      {"one peak's place", {{100, 200, 60}, {100, 200, 30}}, {true, false}},
      {"3 px to the right", {{100, 200, 60}, {103, 200, 60}}, {true, false}},
      {"16 px to the right", {{100, 200, 60}, {116, 200, 60}}, {true, true}},
      // Straight on from the first label's end: apart along the text.
      {"beyond its end", {{100, 200, 40}, {100 + along_x * 45, 200 + along_y * 45, 40}}, {true, true}},
      {"inside its length", {{100, 200, 40}, {100 + along_x * 20, 200 + along_y * 20, 40}}, {true, false}},
      {"no room", {{100, 200, 0}, {103, 200, 20}}, {false, true}},
      {"the third meets only the second, which is out",
       {{100, 200, 60}, {103, 200, 60}, {117, 200, 60}}, {true, false, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(placeLabels(c.labels), c.written) << c.what;
}

// Lowest records first, then the highest, then those asked for: each group together, each
// record once; Da medians with three decimals and no "-0".
TEST(ReportPage, DrawsTheLowestAndTheHighestInTwoGroups) {
  OneThread run(0.4, false, {"R15/2"});
  for (int i = 0; i < 30; ++i) {
    const std::string name = "R" + std::to_string(i) + "/2";
    run.add(view(name.c_str(), (i * 7 % 30) / 30.0, {{150, 5, 0, 1, true}},
                 {{ReportFamily::kB, 0, -1, 0, i == 0 ? 0.1234 : -0.00001}}));
  }
  const std::string page = qualityPage(run.data, RunFacts{});
  const size_t lowest = page.find("id=\"spectra-lowest\""), highest = page.find("id=\"spectra-highest\""),
               asked = page.find("id=\"spectra-asked\"");
  ASSERT_NE(lowest, std::string::npos);
  ASSERT_NE(highest, std::string::npos);
  ASSERT_NE(asked, std::string::npos);
  EXPECT_LT(lowest, highest);
  EXPECT_LT(highest, asked);
  // The shares drawn, in page order: ascending in the first group, descending in the second.
  std::vector<double> shares;
  for (size_t at = page.find("class=\"assigned\">"); at != std::string::npos;
       at = page.find("class=\"assigned\">", at + 1))
    shares.push_back(std::stod(page.substr(at + 17)));
  ASSERT_EQ(shares.size(), 2 * kShownPerEnd + 1);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.begin() + kShownPerEnd));
  EXPECT_TRUE(std::is_sorted(shares.begin() + kShownPerEnd, shares.end() - 1, std::greater<double>()));
  EXPECT_TRUE(std::regex_search(page, std::regex("id=\"median-b\">-?0\\.0[0-9]{2}</span> Da")));
  for (const char* no : {">-0.000<", "median -0.000<"}) EXPECT_EQ(page.find(no), std::string::npos) << no;
}

}  // namespace
}  // namespace velmora
