#include "report/svg_plots.h"

#include <algorithm>
#include <cmath>

#include "report_figures/ion_family.h"
#include "report/markup.h"
#include "report/quality_data.h"

namespace velmora {

namespace {

std::string px(double v) { return number("%.1f", v); }

std::string text(double x, double y, std::string_view content, std::string_view attributes = "") {
  std::string out = "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\"";
  if (!attributes.empty()) out += " " + std::string(attributes);
  return out + ">" + escaped(content) + "</text>";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view stroke,
                 std::string_view cls = "") {
  std::string out = "<line";
  if (!cls.empty()) out += " class=\"" + std::string(cls) + "\"";
  return out + " x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" + px(y2) +
         "\" stroke=\"" + std::string(stroke) + "\"/>";
}

std::string openSvg(const std::string& id, double w, double h, const std::string& title) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"" + escaped(id) + "\" viewBox=\"0 0 " +
         px(w) + " " + px(h) + "\" width=\"" + px(w) + "\" height=\"" + px(h) +
         "\" role=\"img\" font-family=\"sans-serif\" font-size=\"11\"><title>" + escaped(title) +
         "</title>";
}

// A round upper end for an axis that reaches `v`.
double axisTop(double v) {
  if (v <= 0) return 1.0;
  const double step = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * step >= v) return m * step;
  return 10.0 * step;
}

}  // namespace

std::string barChart(const BarChart& c) {
  const double w = c.width, h = c.height, left = 60, right = 12, top = 14, bottom = 52;
  const double pw = w - left - right, ph = h - top - bottom;
  const size_t n = std::max<size_t>(c.values.size(), 1);
  const double y_top = axisTop(c.values.empty() ? 0 : *std::max_element(c.values.begin(), c.values.end()));
  const double bw = pw / static_cast<double>(n);
  std::string s = openSvg(c.id, w, h, c.title);
  s += line(left, top + ph, left + pw, top + ph, "#333");
  s += line(left, top, left, top + ph, "#333");
  for (double f : {0.0, 0.5, 1.0}) {
    const double y = top + ph - f * ph;
    s += line(left - 4, y, left, y, "#333");
    s += text(left - 6, y + 4, number(y_top >= 10 || f == 0 ? "%.0f" : "%.2g", f * y_top), "text-anchor=\"end\"");
  }
  const size_t every = std::max<size_t>(1, (n + 10) / 11);
  for (size_t i = 0; i < c.values.size(); ++i) {
    const double v = c.values[i];
    const double bh = ph * v / y_top;
    const std::string& label = i < c.bar_labels.size() ? c.bar_labels[i] : std::string();
    s += "<rect class=\"bar\" data-label=\"" + escaped(label) + "\" data-value=\"" +
         number("%.6g", v) + "\" x=\"" + px(left + bw * static_cast<double>(i) + 0.5) + "\" y=\"" +
         px(top + ph - bh) + "\" width=\"" + px(std::max(bw - 1.0, 0.5)) + "\" height=\"" + px(bh) +
         "\" fill=\"" + c.colour + "\"><title>" + escaped(label) + ": " + number("%.6g", v) +
         "</title></rect>";
    if (!label.empty() && i % every == 0)
      s += text(left + bw * (static_cast<double>(i) + 0.5), top + ph + 14, label, "text-anchor=\"middle\"");
  }
  if (c.marker >= 0) {
    const double x = left + bw * c.marker;
    s += line(x, top, x, top + ph, "#000", "marker");
    const bool right_half = x > left + pw * 0.7;
    s += text(right_half ? x - 3 : x + 3, top + 10, c.marker_label,
              right_half ? "text-anchor=\"end\"" : "");
  }
  s += text(left + pw / 2, h - 8, c.x_label, "text-anchor=\"middle\"");
  s += text(14, top + ph / 2, c.y_label, "text-anchor=\"middle\" transform=\"rotate(-90 14 " + px(top + ph / 2) + ")\"");
  return s + "</svg>";
}

std::string spectrumPlot(const ShownRecord& r, double tolerance, std::string_view unit,
                         const std::string& id) {
  const double w = 900, left = 60, right = 16, pw = w - left - right;
  const double pep_top = 8, spec_top = 110, spec_h = 220, err_top = spec_top + spec_h + 30,
               err_h = 80, h = err_top + err_h + 34;
  double lo = 1e300, hi = 0, top_intensity = 0;
  for (const ShownPeak& p : r.peaks) {
    lo = std::min(lo, p.mz);
    hi = std::max(hi, p.mz);
    top_intensity = std::max(top_intensity, p.intensity);
  }
  if (r.peaks.empty()) lo = 0, hi = 1000;
  lo = std::floor(lo / 100.0) * 100.0;
  hi = std::max(std::ceil(hi / 100.0) * 100.0, lo + 100.0);
  if (top_intensity <= 0) top_intensity = 1;
  auto x_of = [&](double mz) { return left + pw * (mz - lo) / (hi - lo); };
  const double window = tolerance > 0 ? tolerance : 1.0;
  auto e_of = [&](double d) {
    return err_top + err_h / 2 - (err_h / 2) * std::clamp(d / window, -1.0, 1.0);
  };
  std::string s = openSvg(id, w, h, "Annotated spectrum of " + r.name);

  // The peptide with its b marks (below, blue) and y marks (above, red).
  const size_t length = r.peptide.size();
  const double step = length ? std::min(22.0, pw / static_cast<double>(length)) : 0;
  const double start = left + (pw - step * static_cast<double>(length)) / 2;
  const double base = pep_top + 40;
  for (size_t i = 0; i < length; ++i)
    s += text(start + step * (static_cast<double>(i) + 0.5), base, std::string(1, r.peptide[i]),
              "class=\"residue\" text-anchor=\"middle\" font-size=\"16\" font-family=\"monospace\"");
  for (size_t i = 1; i < length; ++i) {
    const double x = start + step * static_cast<double>(i);
    if (i - 1 < r.nterm.size() && r.nterm[i - 1]) {  // b_i ends after residue i
      s += line(x, base - 10, x, base + 8, familyColour(ReportFamily::kB), "bmark");
      s += line(x, base + 8, x - 6, base + 8, familyColour(ReportFamily::kB));
    }
    const size_t y_number = length - i;  // y_n starts after residue length - n
    if (y_number - 1 < r.cterm.size() && r.cterm[y_number - 1]) {
      s += line(x, base - 24, x, base - 6, familyColour(ReportFamily::kY), "ymark");
      s += line(x, base - 24, x + 6, base - 24, familyColour(ReportFamily::kY));
    }
  }

  // Axes of the spectrum and of the errors.
  s += line(left, spec_top + spec_h, left + pw, spec_top + spec_h, "#333");
  s += line(left, spec_top, left, spec_top + spec_h, "#333");
  s += text(left - 6, spec_top + 4, "100", "text-anchor=\"end\"");
  s += text(left - 6, spec_top + spec_h + 4, "0", "text-anchor=\"end\"");
  s += text(16, spec_top + spec_h / 2, "intensity %",
            "text-anchor=\"middle\" transform=\"rotate(-90 16 " + px(spec_top + spec_h / 2) + ")\"");
  for (int k = 0; k <= 5; ++k) {
    const double mz = lo + (hi - lo) * k / 5.0;
    s += text(x_of(mz), spec_top + spec_h + 14, number("%.0f", mz), "text-anchor=\"middle\"");
  }
  s += text(left + pw / 2, err_top + err_h + 28, "m/z", "text-anchor=\"middle\"");
  s += line(left, e_of(0), left + pw, e_of(0), "#999");
  s += line(left, err_top, left, err_top + err_h, "#333");
  const std::string u = unit.empty() ? "Da" : std::string(unit);
  s += text(left - 6, err_top + 4, number("%g", window), "text-anchor=\"end\"");
  s += text(left - 6, err_top + err_h + 4, number("%g", -window), "text-anchor=\"end\"");
  s += text(left - 6, e_of(0) + 4, "0", "text-anchor=\"end\"");
  s += text(16, err_top + err_h / 2, u, "text-anchor=\"middle\"");

  // Unassigned sticks first, so that the coloured ones stay visible.
  for (int pass = 0; pass < 2; ++pass)
    for (const ShownPeak& p : r.peaks) {
      const bool assigned = p.family != ReportFamily::kCount;
      if (assigned != (pass == 1)) continue;
      const double x = x_of(p.mz), y = spec_top + spec_h * (1 - p.intensity / top_intensity);
      s += line(x, spec_top + spec_h, x, y, assigned ? familyColour(p.family) : "#b0b0b0",
                assigned ? "peak assigned" : "peak");
    }
  for (const ShownPeak& p : r.peaks) {
    if (p.text.empty()) continue;
    const double x = x_of(p.mz) + 3, y = spec_top + spec_h * (1 - p.intensity / top_intensity) - 2;
    s += text(x, y, p.text,
              "class=\"peak-label\" font-size=\"10\" fill=\"" + std::string(familyColour(p.family)) +
                  "\" transform=\"rotate(-60 " + px(x) + " " + px(y) + ")\"");
  }
  for (const ShownError& e : r.errors)
    s += "<circle class=\"error-dot\" cx=\"" + px(x_of(e.mz)) + "\" cy=\"" + px(e_of(e.deviation)) +
         "\" r=\"2.5\" fill=\"" + std::string(familyColour(e.family)) + "\"/>";
  return s + "</svg>";
}

}  // namespace velmora
