#pragma once
// The page's plots as inline SVG, drawn from plain data: bar charts (the histograms) and the
// annotated spectrum of a record.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct ShownRecord;

struct BarChart {
  std::string id;            // the svg element's id
  std::string title;         // read by screen readers and shown as a tooltip
  std::string x_label, y_label;
  std::vector<std::string> bar_labels;  // under the bars; an empty one is left out
  std::vector<double> values;
  std::string colour = "#1f5fbf";
  double marker = -1.0;      // a vertical line at this bar position (0 .. bars), when >= 0
  std::string marker_label;
  double width = 640, height = 250;
  // A scale under the bars instead of their labels: the bars share [x_low, x_high] evenly and
  // the scale has round ticks, the ends among them.
  double x_low = 0, x_high = 0;
  bool counts = true;  // the values are counts: no tick between two whole numbers
};

std::string barChart(const BarChart& chart);

// A round step (1, 2 or 5 times a power of ten) that cuts `span` into at most `parts` parts.
double roundStep(double span, int parts);

// An axis over [low, high] widened to whole steps of a round step, so that its ends are ticks.
struct RoundAxis {
  double low = 0, high = 1, step = 1;
};
RoundAxis roundAxis(double low, double high, int parts);

// A label written at 60 degrees from its peak's top: where it starts and how long it is.
struct SlantedLabel {
  double x = 0, y = 0, length = 0;
};
// Which labels, in order of importance, are written: each one that would overlap a label
// written before it is left out.
std::vector<bool> placeLabels(const std::vector<SlantedLabel>& labels);

// Sticks coloured by family, the strongest labels written where they do not overlap, the
// peptide with its b and y marks, its modified residues and glycosite above, and the deviation
// of each matched peak below, in `unit` within +-tolerance.
std::string spectrumPlot(const ShownRecord& record, double tolerance, std::string_view unit,
                         const std::string& id);

}  // namespace velmora
