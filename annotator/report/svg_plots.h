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
};

std::string barChart(const BarChart& chart);

// Sticks coloured by family, the strongest labels written, the peptide with its b and y marks
// above and the deviation of each matched peak below, in `unit` within +-tolerance.
std::string spectrumPlot(const ShownRecord& record, double tolerance, std::string_view unit,
                         const std::string& id);

}  // namespace velmora
