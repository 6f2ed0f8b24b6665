/*
 * Builds the quality report as one HTML string from figures already gathered. qualityPage calls
 * one function per section, and each returns its markup as text while only reading the
 * QualityData, so the page shows the tally as it stands at the call. Small helpers wrap values
 * into cells, rows and figures, and the charts come back from barChart and spectrumPlot as ready
 * SVG. Text from the library or the run passes through escaped exactly once, where it is joined to
 * markup. Many cells carry an id and a data-value, so a number can be read without parsing the
 * text shown.
 */
#include "report/quality_page.h"

#include <algorithm>
#include <map>
#include <set>

#include "report/evidence_table.h"
#include "report/markup.h"
#include "report/quality_data.h"
#include "report/svg_plots.h"
#include "run_report/progress_line.h"

namespace velmora {

namespace {

// Written into the page's head, so the page needs no stylesheet file. The class names and ids used
// here have to match those the functions below write, such as errors-grid, swatch and stopped.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:24px;color:#222;max-width:960px}"
    "h1,p,td,th,li,figcaption{overflow-wrap:anywhere}svg{max-width:100%;height:auto}"
    "h1{font-size:22px}h2{font-size:18px;border-bottom:1px solid #ccc;padding-bottom:2px;margin-top:28px}"
    "table{border-collapse:collapse;margin:8px 0;max-width:100%}td,th{border:1px solid #ccc;padding:3px 8px;text-align:left}"
    "td.n{text-align:right}figure{margin:10px 0;break-inside:avoid}figcaption{font-size:13px;color:#444}"
    ".errors-grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(420px,1fr));column-gap:16px}"
    "figure.errors{margin:6px 0}h3{font-size:15px;margin:22px 0 4px}.swatch{display:inline-block;width:10px;height:10px;margin:0 4px 0 10px}"
    "#summary-table th{white-space:nowrap}p.stopped{border-left:4px solid #c8302c;background:#fbeeed;padding:6px 10px}"
    "@media print{body{margin:0}h2{break-after:avoid}}";

// Only shown is escaped. id and value go into the tag as they are, so callers pass ids built from
// fixed words and slugs, and values that are formatted numbers. An empty value leaves the
// data-value attribute out.
std::string cell(const std::string& id, const std::string& shown, const std::string& value = "") {
  std::string out = "<td class=\"n\" id=\"" + id + "\"";
  if (!value.empty()) out += " data-value=\"" + value + "\"";
  return out + ">" + escaped(shown) + "</td>";
}

// cells is finished markup, usually from cell, and must not be escaped again; the heading is plain
// text.
std::string row(const std::string& heading, const std::string& cells) {
  return "<tr><th>" + escaped(heading) + "</th>" + cells + "</tr>";
}

// Makes a family name usable within an id: the apostrophe, which would be awkward in selectors,
// becomes a word, so that b' gives b-prime and stays distinct from b. Other characters pass
// unchanged.
std::string slug(std::string_view family) {
  std::string out;
  for (char c : family) out += c == '\'' ? std::string("-prime") : std::string(1, c);
  return out;
}

std::string quartileCells(const std::string& id, const Histogram& h) {
  std::string cells;
  // The names become id endings, as in peak-share-median. An empty histogram shows a dash, but its
  // data-value is still 0.0000, the quantile of no values; a reader of the attribute cannot tell
  // it from a true zero.
  for (auto [name, q] : {std::pair{"q1", 0.25}, std::pair{"median", 0.5}, std::pair{"q3", 0.75}}) {
    const double v = quantile(h, q);
    cells += cell(id + "-" + name, h.total ? number("%.1f %%", 100 * v) : "-", number("%.4f", v));
  }
  return cells;
}

// The run's own counts (read, rejected, warnings, time) come from RunFacts, while the counts of
// records and peaks come from the joined figures. The two meet in the number of records not
// annotated: with 1000 read, 600 joined and 10 set aside, 390 remain. The max keeps that number
// from going below zero.
std::string summary(const QualityData& d, const RunFacts& run) {
  const long long set_aside = run.records_rejected;  // copied to the rejected file
  std::string s = "<section id=\"summary\"><h2>Summary</h2><table id=\"summary-table\">";
  s += row("Library", "<td id=\"input\">" + escaped(run.input) + "</td>");
  s += row("Records annotated", cell("records", std::to_string(d.records)));
  s += row("of them glycopeptides", cell("glyco-records", std::to_string(d.glyco_records)));
  s += row("Records set aside", cell("set-aside", std::to_string(set_aside)));
  // Records the run did not reach because it stopped.
  const long long not_annotated = std::max(0LL, run.records_read - d.records - set_aside);
  if (!run.finished && not_annotated > 0)
    s += row("Records not annotated", cell("not-annotated", std::to_string(not_annotated)));
  s += row("Peaks", cell("peaks", std::to_string(d.peaks)));
  s += row("Peaks assigned", cell("assigned-peaks", std::to_string(d.assigned_peaks) + " (" +
                                     percentText(static_cast<double>(d.assigned_peaks), static_cast<double>(d.peaks)) + ")"));
  // The text is a percentage and the data-value a fraction; the test on d.intensity avoids 0 / 0
  // when no record or no intensity was joined.
  s += row("Intensity assigned", cell("assigned-intensity", percentText(d.assigned_intensity, d.intensity),
                                      number("%.4f", d.intensity > 0 ? d.assigned_intensity / d.intensity : 0)));
  s += row("Tolerance", "<td id=\"tolerance\">" + escaped(run.tolerance) + "</td>");
  std::string warnings;
  // Summed over all kinds for the data-value, while the list shows each kind with its own count.
  long long total = 0;
  for (const auto& [kind, count] : run.warnings) {
    warnings += "<li>" + escaped(kind) + ": " + std::to_string(count) + "</li>";
    total += count;
  }
  s += row("Warnings", "<td id=\"warnings\" data-value=\"" + std::to_string(total) + "\">" +
                           (warnings.empty() ? "none" : "<ul>" + warnings + "</ul>") + "</td>");
  s += row("Run time", "<td id=\"run-time\">" + durationText(run.seconds) +
                           (run.finished ? "" : " (the run stopped early)") + "</td>");
  // The quartiles per record in a table of their own, four columns wide.
  s += "</table><table id=\"share-quartiles\"><tr><th>per record</th><th>first quartile</th><th>median</th>"
       "<th>third quartile</th></tr>";
  // peak_share holds only records that had counted peaks, whereas intensity_share holds every
  // joined record, so the two rows can rest on different numbers of records.
  s += row("Share of counted peaks assigned", quartileCells("peak-share", d.peak_share));
  s += row("Share of counted intensity assigned (1 - Unassigned_all)",
           quartileCells("intensity-share", d.intensity_share));
  return s + "</table></section>";
}

// Where the annotated records are, and why the run stopped when it did.
std::string runEnd(const QualityData& d, const RunFacts& run) {
  // The choice here goes by stop_reason, while the summary goes by finished. Both have to be set
  // to agree, or the page contradicts itself.
  if (run.stop_reason.empty()) return "<p>Annotated into " + escaped(run.output) + ".</p>";
  std::string where = "No record was annotated.";
  // With no record joined the first sentence stands, whatever output_written says.
  if (d.records > 0)
    where = run.output_written ? "The " + std::to_string(d.records) +
                                     (d.records == 1 ? " record annotated before the stop is in "
                                                     : " records annotated before the stop are in ") +
                                     escaped(run.output) + "."
                               : "No annotated library was written.";
  return "<p id=\"run-stopped\" class=\"stopped\">The run stopped: " + escaped(run.stop_reason) + ". " +
         where + "</p>";
}

// The svg is placed as markup and the caption as text, so a caption cannot hold tags. massErrors
// and spectrumFigure write their own figure elements because their captions contain spans.
std::string figure(const std::string& svg, const std::string& caption) {
  return "<figure>" + svg + "<figcaption>" + escaped(caption) + "</figcaption></figure>";
}

std::string histograms(const QualityData& d) {
  BarChart a;
  a.id = "hist-assigned";
  a.title = "Records by share of assigned intensity";
  a.x_label = "share of the counted intensity assigned (%)";
  a.y_label = "records";
  // The fine bins, 10000 of them, are summed in groups of 500, which gives 20 bars of 5 % each.
  // The bin count made in quality_data.cpp must stay divisible by 20.
  const std::vector<int64_t> bins = coarse(d.intensity_share, 20);
  for (size_t i = 0; i < bins.size(); ++i) {
    a.values.push_back(static_cast<double>(bins[i]));
    // Each label is the lower edge of its bar in percent: bar 3 reads 15 and covers 15 to 20 %.
    a.bar_labels.push_back(std::to_string(i * 5));
  }
  a.x_low = 0;
  a.x_high = 100;
  if (d.intensity_share.total > 0) {
    // The marker is placed in bars, not in percent: a median share of 0.62 gives 12.4, which falls
    // within bar 12, the one from 60 to 65 %. The quantile is read from the fine bins, so it does
    // not suffer from the coarse ones drawn.
    a.marker = 20 * quantile(d.intensity_share, 0.5);
    a.marker_label = "median";
  }
  BarChart t;
  t.id = "hist-top20";
  t.title = "Records by unassigned peaks among the 20 most intense";
  t.x_label = "unassigned peaks among the top 20 (20: 20 or more)";
  t.y_label = "records";
  t.colour = "#c8302c";
  // The index is itself the number of unassigned peaks, so the bars need no conversion; the last
  // one also holds the larger numbers.
  for (size_t i = 0; i < d.top_unassigned.size(); ++i) {
    t.values.push_back(static_cast<double>(d.top_unassigned[i]));
    t.bar_labels.push_back(std::to_string(i));
  }
  return "<section id=\"histograms\"><h2>Records</h2>" +
         figure(barChart(a), "Share of each record's counted intensity that got a label, in bins of 5 %.") +
         figure(barChart(t), "Unassigned peaks among each record's 20 most intense (top_20_num_unassigned_peaks).") +
         "</section>";
}

// unit is joined in without escaping; qualityPage passes one of two fixed words.
std::string massErrors(const QualityData& d, const std::string& unit) {
  std::string s = "<section id=\"mass-errors\"><h2>Mass errors</h2><p>Deviation of every matched label "
                  "from its theoretical m/z, in " + unit + ", per ion family; the line marks the median.</p>"
                  "<div class=\"errors-grid\">";
  constexpr size_t kBins = 40;
  // A Da deviation is a few thousandths, a ppm deviation a few tenths.
  const int median_decimals = d.ppm ? 1 : 3;
  bool any = false;
  for (size_t f = 0; f < kReportFamilies; ++f) {
    const FamilyTally& t = d.families[f];
    // A family without labels gets no chart, which also keeps the median of an empty histogram, a
    // meaningless 0, off the page.
    if (t.labels == 0) continue;
    any = true;
    const auto name = familyName(static_cast<ReportFamily>(f));
    const double median = quantile(t.errors, 0.5);
    BarChart c;
    c.id = "errors-" + slug(name);
    c.title = "Mass errors of " + std::string(name) + " labels";
    c.x_label = "deviation (" + unit + ")";
    c.y_label = "labels";
    c.colour = std::string(familyColour(static_cast<ReportFamily>(f)));
    c.width = 460;
    c.height = 200;
    // Needs a bin count in t.errors that 40 divides. Deviations outside the window were counted in
    // the edge bins, so the outermost bars can stand higher than their own range explains.
    const std::vector<int64_t> bins = coarse(t.errors, kBins);
    for (size_t i = 0; i < kBins; ++i) {
      // The left edge of bar i in the unit of the tolerance. With a window of -20 to 20 each of
      // the 40 bars is 1 wide, and bar 10 starts at -10.
      const double at = t.errors.low + (t.errors.high - t.errors.low) * static_cast<double>(i) / kBins;
      c.values.push_back(static_cast<double>(bins[i]));
      c.bar_labels.push_back(number("%g", at));
    }
    // Converts the median from the unit to bars: in a window of -20 to 20 a median of 3 gives 40 *
    // 23 / 40 = 23. The divisor is positive because makeQualityData never makes an empty window.
    c.marker = kBins * (median - t.errors.low) / (t.errors.high - t.errors.low);
    c.marker_label = "median " + decimalText(median, median_decimals);
    c.x_low = t.errors.low;
    c.x_high = t.errors.high;
    s += "<figure class=\"errors\" data-family=\"" + escaped(name) + "\">" + barChart(c) +
         "<figcaption>" + escaped(name) + ": " + std::to_string(t.labels) +
         " labels, median <span class=\"median\" id=\"median-" + slug(name) + "\">" +
         decimalText(median, median_decimals) + "</span> " + unit + "</figcaption></figure>";
  }
  // The grid's div is already open, so both returns have to close it.
  if (!any) return s + "</div><p>No labels.</p></section>";
  return s + "</div></section>";
}

// One row for each family that has labels. Label and record counts overlap between families, since
// a peak may have several labels, but the intensity column does not count a peak's intensity in
// full for each of them.
std::string families(const QualityData& d) {
  std::string s = "<section id=\"families\"><h2>Ion families</h2><table id=\"family-table\"><tr><th>family</th>"
                  "<th>records where found</th><th>labels</th><th>share of the assigned intensity</th></tr>";
  for (size_t f = 0; f < kReportFamilies; ++f) {
    const FamilyTally& t = d.families[f];
    if (t.labels == 0) continue;
    const auto name = familyName(static_cast<ReportFamily>(f));
    // Divided by d.assigned_intensity below, and not by the whole intensity, so the column
    // describes how the assigned part splits up.
    const double intensity = familyIntensity(t);
    s += "<tr data-family=\"" + escaped(name) + "\"><th><span class=\"swatch\" style=\"background:" +
         std::string(familyColour(static_cast<ReportFamily>(f))) + "\"></span>" + escaped(name) + "</th>" +
         cell("found-" + slug(name), std::to_string(t.records), std::to_string(t.records)) +
         cell("labels-" + slug(name), std::to_string(t.labels)) +
         cell("intensity-" + slug(name), percentText(intensity, d.assigned_intensity),
              number("%.4f", d.assigned_intensity > 0 ? intensity / d.assigned_intensity : 0)) +
         "</tr>";
  }
  return s + "</table><p>A peak labelled by several families shares its intensity equally among them.</p></section>";
}

std::string glycopeptides(const QualityData& d) {
  std::string s = "<section id=\"glycopeptides\"><h2>Glycopeptide records</h2>";
  // Returning here also guards the ladder percentages below, which divide by glyco_records.
  if (d.glyco_records == 0) return s + "<p id=\"no-glycopeptides\">No glycopeptide records.</p></section>";
  BarChart o;
  o.id = "hist-oxonium";
  o.title = "Glycopeptide records by oxonium ions found";
  o.x_label = "distinct oxonium ions found (30: 30 or more)";
  o.y_label = "records";
  o.colour = std::string(familyColour(ReportFamily::kOxonium));
  size_t last = 0;
  for (size_t i = 0; i < d.oxonium_per_record.size(); ++i)
    if (d.oxonium_per_record[i]) last = i;
  // Draws up to the last filled bin but at least the bars 0 to 10, so that a small library still
  // gets a readable axis: last = 4 gives 11 bars, last = 17 gives 18.
  for (size_t i = 0; i <= std::max<size_t>(last, 10); ++i) {
    o.values.push_back(static_cast<double>(d.oxonium_per_record[i]));
    o.bar_labels.push_back(std::to_string(i));
  }
  BarChart y;
  y.id = "ladder-coverage";
  y.title = "Y-ion ladder coverage";
  y.x_label = "Y ion of the core ladder";
  y.y_label = "% of glycopeptide records";
  y.colour = std::string(familyColour(ReportFamily::kYIon));
  // These values are percentages and not counts of records, unlike those of the other bar charts
  // here.
  y.counts = false;
  std::string cells;
  for (size_t k = 0; k < d.ladder_records.size(); ++k) {
    // Found in 30 of 40 glycopeptide records, a Y ion gets a bar of 75. The table under the chart
    // gives the plain number instead.
    y.values.push_back(100.0 * static_cast<double>(d.ladder_records[k]) / static_cast<double>(d.glyco_records));
    y.bar_labels.push_back("Y" + std::to_string(k));
    cells += cell("ladder-Y" + std::to_string(k), std::to_string(d.ladder_records[k]));
  }
  std::string steps;
  // One column more than the ladder has steps, because a record may show none of them. A record
  // counts in exactly one of these columns, but in as many columns of the other table as it has
  // steps.
  for (size_t k = 0; k < d.ladder_per_record.size(); ++k)
    steps += cell("ladder-steps-" + std::to_string(k), std::to_string(d.ladder_per_record[k]));
  // The headings run over the same arrays as the cells, so the columns still match if the number
  // of steps changes.
  std::string head, step_head;
  for (size_t k = 0; k < d.ladder_records.size(); ++k) head += "<th>Y" + std::to_string(k) + "</th>";
  for (size_t k = 0; k < d.ladder_per_record.size(); ++k) step_head += "<th>" + std::to_string(k) + "</th>";
  return s + figure(barChart(o), "Distinct oxonium ions matched in each glycopeptide record.") +
         figure(barChart(y), "Share of the glycopeptide records in which each Y ion of the core ladder was found.") +
         "<table id=\"ladder-table\"><tr><th>Y ion</th>" + head + "</tr>" + row("records", cells) +
         "</table><table id=\"ladder-steps\"><tr><th>ladder ions found</th>" + step_head + "</tr>" +
         row("records", steps) + "</table></section>";
}

// Takes its colours from familyColour, as the charts and the family table do, so one change there
// reaches them all. Every family is listed, even one without labels.
std::string legend() {
  std::string s = "<p class=\"legend\">";
  for (size_t f = 0; f < kReportFamilies; ++f)
    s += "<span class=\"swatch\" style=\"background:" + std::string(familyColour(static_cast<ReportFamily>(f))) +
         "\"></span>" + escaped(familyName(static_cast<ReportFamily>(f)));
  return s + "<span class=\"swatch\" style=\"background:#b0b0b0\"></span>unassigned</p>";
}

std::string spectrumFigure(const QualityData& d, const ShownRecord& r, const std::string& why) {
  // The place in the library, counted from 1, keeps the ids apart even when records share a name.
  // It relies on spectra drawing each record once.
  const std::string id = "spectrum-" + std::to_string(r.order + 1);
  return "<figure class=\"spectrum\" data-name=\"" + escaped(r.name) + "\">" +
         spectrumPlot(r, d.tolerance, d.ppm ? "ppm" : "", id) + "<figcaption>Record " +
         std::to_string(r.order + 1) + ": <b>" + escaped(r.name) + "</b>, charge " + std::to_string(r.charge) +
         (r.glycopeptide ? ", glycopeptide" : "") + "; assigned intensity <span class=\"assigned\">" +
         number("%.1f %%", 100 * r.assigned) + "</span> (" + why + ")</figcaption></figure>";
}

std::string spectra(const QualityData& d) {
  // Every reason a record was chosen for; each is drawn once, in the first group that has it.
  std::map<int64_t, std::string> why;
  // Adds a reason to each record of a list. A record in two lists ends with both, for example
  // "among the worst, asked for".
  auto note = [&](const std::vector<ShownRecord>& list, const char* reason) {
    for (const ShownRecord& r : list) {
      std::string& text = why[r.order];
      text += text.empty() ? reason : std::string(", ") + reason;
    }
  };
  // All three lists are noted before anything is drawn; otherwise a figure in the first group
  // would lack the reasons that come from later lists. In a small library the same record can be
  // among the worst and the best.
  note(d.lowest, "among the worst");
  note(d.highest, "among the best");
  note(d.named, "asked for");
  std::string s = "<section id=\"spectra\"><h2>Annotated spectra</h2><p>The " + std::to_string(kShownPerEnd) +
                  " records with the lowest and the " + std::to_string(kShownPerEnd) +
                  " with the highest share of assigned intensity, and those asked for. Above each "
                  "spectrum the peptide with its b (below the letters) and y (above) fragments found, "
                  "its modified residues in colour with a dot under them and its glycosite with a "
                  "green diamond; below it the deviation of each matched peak. The labels of the "
                  "strongest labelled peaks are written where they have room (every label of a peak "
                  "is its tooltip).</p>" + legend();
  // joinRecord removes each name it meets, so these are the ones left over.
  for (const std::string& name : d.wanted)
    s += "<p class=\"missing\">Not in the library: " + escaped(name) + "</p>";
  struct Group {
    const char* id;
    std::string heading;
    const std::vector<ShownRecord>* records;
  };
  // The order matters: a record in several lists appears under the first of these headings. The
  // groups point into d, which outlives them.
  const Group groups[] = {
      {"spectra-lowest", "The lowest share of assigned intensity, the lowest first", &d.lowest},
      {"spectra-highest", "The highest share of assigned intensity, the highest first", &d.highest},
      {"spectra-asked", "Asked for", &d.named},
  };
  std::set<int64_t> drawn;
  for (const Group& g : groups) {
    std::string figures;
    // insert reports in second whether the order was new, so a repeated record is passed over.
    for (const ShownRecord& r : *g.records)
      if (drawn.insert(r.order).second) figures += spectrumFigure(d, r, why[r.order]);
    // A group whose records were all drawn above, or that has none, gets no heading.
    if (!figures.empty())
      s += "<div class=\"spectrum-group\" id=\"" + std::string(g.id) + "\"><h3>" + escaped(g.heading) +
           "</h3>" + figures + "</div>";
  }
  return s + "</section>";
}

}  // namespace

// evidence may be null, and its section is then an empty string that adds nothing to the page. The
// tally may be unsorted, because evidenceSection orders a copy.
std::string qualityPage(const QualityData& d, const RunFacts& run, const EvidenceTally* evidence) {
  const std::string unit = d.ppm ? "ppm" : "Da";
  // The sections in page order: each a <section> of its own, made from the figures alone.
  const std::string sections[] = {
      summary(d, run), hintsSection(run.hints), histograms(d), massErrors(d, unit), families(d),
      glycopeptides(d), evidence ? evidenceSection(*evidence) : std::string(), spectra(d)};
  // The charset is declared as UTF-8 and the text is passed on byte for byte, so library names
  // have to be UTF-8 to show correctly.
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Library quality: " +
                     escaped(run.input) + "</title><style>" + kStyle + "</style></head><body><h1>Library quality: " +
                     escaped(run.input) + "</h1>" + runEnd(d, run);
  for (const std::string& section : sections) page += section;
  return page + "</body></html>\n";
}

}  // namespace velmora
