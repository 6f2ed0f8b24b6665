/*
 * Draws plots by appending SVG elements to a string: small helpers each write one element, and the
 * two plot functions put them between openSvg and a closing tag. Tick distances come from
 * roundStep, and the spectrum's m/z axis from roundAxis. Spectrum labels are first laid out as
 * strips, then thinned by placeLabels, and only then written. Later elements are painted over
 * earlier ones, so the order of the appends decides what stays visible. SVG's y grows downward,
 * which is why heights are subtracted from a base line.
 */
#include "report/svg_plots.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "report/markup.h"
#include "report_figures/ion_family.h"
#include "report_figures/record_figures.h"

namespace velmora {

namespace {

// A coordinate with one decimal, as "%.1f" writes it (without printf: a drawing has thousands).
std::string px(double v) {
  std::string out;
  appendFixed(out, v, 1);
  return out;
}

// The content is escaped here, but `attributes` goes in as it stands, so callers pass finished
// markup. Callers that add a tooltip rely on the result ending in exactly "</text>".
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

// Leaves the svg element open: the caller appends the drawing and then "</svg>". The title must
// stay the first child to serve as the name of the whole drawing.
std::string openSvg(const std::string& id, double w, double h, const std::string& title) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"" + escaped(id) + "\" viewBox=\"0 0 " +
         px(w) + " " + px(h) + "\" width=\"" + px(w) + "\" height=\"" + px(h) +
         "\" role=\"img\" font-family=\"sans-serif\" font-size=\"11\"><title>" + escaped(title) +
         "</title>";
}

// A tick's text, with no more decimals than the step needs.
std::string tickText(double v, double step) {
  // Adds decimals until the scaled step is a whole number: 0.25 gives 0.25, 2.5, then 25, so two
  // decimals. The bound of 6 ends the loop for steps that never come out whole.
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
    ++decimals;
  return decimalText(v, decimals);
}

// A slanted label's direction (along its text) and the way its letters stand (across it), at
// 60 degrees up from the axis.
constexpr double kAlongX = 0.5, kAlongY = -0.8660254037844386;
// Both directions are unit vectors at right angles, so a dot product with them gives plain pixel
// distances. The y parts are negative because up is negative in SVG. They must match the
// rotate(-60) the labels are drawn with.
constexpr double kAcrossX = -0.8660254037844386, kAcrossY = -0.5;
// The character width is an estimate, since no font is measured here; it sets both where labels
// are cut and how long their strips count.
constexpr double kLabelFont = 10, kLabelHeight = 11.5, kCharWidth = 5.8, kLabelGap = 1.5;

}  // namespace

double roundStep(double span, int parts) {
  // Written as a negated comparison so that a NaN span also ends here, before the logarithm.
  if (!(span > 0) || parts < 1) return 1.0;
  const double raw = span / parts;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // For a span of 590 in 8 parts, raw is 73.75 and power 10; 10, 20 and 50 are too small, so the
  // step is 100. The small slack keeps a raw step that is round but for floating-point error from
  // jumping to the next one.
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  return 10.0 * power;
}

RoundAxis roundAxis(double low, double high, int parts) {
  RoundAxis a;
  // An empty or reversed range becomes one unit wide: 500 to 500 turns into 500 to 501 with step
  // 0.2. Callers can therefore divide by high - low.
  if (!(high > low)) high = low + 1.0;
  a.step = roundStep(high - low, parts);
  // From 63.2 to 651.7 the step is 100 and the ends become 0 and 700. The slack keeps an end that
  // already lies on a tick from moving out a whole step. Widening both ends can give one interval
  // more than `parts`.
  a.low = std::floor(low / a.step + 1e-9) * a.step;
  a.high = std::ceil(high / a.step - 1e-9) * a.step;
  if (a.high <= a.low) a.high = a.low + a.step;
  return a;
}

std::vector<bool> placeLabels(const std::vector<SlantedLabel>& labels) {
  std::vector<bool> written(labels.size(), false);
  std::vector<size_t> placed;
  for (size_t i = 0; i < labels.size(); ++i) {
    const SlantedLabel& a = labels[i];
    // A label of length 0 has no room: it is not written and, as it is not placed either, blocks
    // no other. Only written labels are compared, so one that was left out does not push out a
    // later one.
    bool free = a.length > 0;
    for (size_t j : placed) {
      if (!free) break;
      const SlantedLabel& b = labels[j];
      // b's start in a's frame: along and across a's text. Parallel strips of one height
      // overlap when they are less than a height apart across and their lengths meet along.
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double along = dx * kAlongX + dy * kAlongY;
      const double across = dx * kAcrossX + dy * kAcrossY;
      // A label 16 px to the right is 13.9 px away across the text, more than the 13 px needed, so
      // both fit; at 3 px the distance is 2.6 and the strips overlap. The other two tests ask
      // whether b starts past a's end or ends before a's start.
      const bool apart = std::fabs(across) >= kLabelHeight + kLabelGap ||
                         along >= a.length + kLabelGap || along + b.length <= -kLabelGap;
      free = apart;
    }
    if (free) {
      written[i] = true;
      placed.push_back(i);
    }
  }
  return written;
}

std::string barChart(const BarChart& c) {
  const double w = c.width, h = c.height, left = 60, right = 16, top = 22, bottom = 52;
  const double pw = w - left - right, ph = h - top - bottom;
  // At least one slot, so that a chart without values does not divide by zero for the bar width.
  const size_t n = std::max<size_t>(c.values.size(), 1);
  const double most = c.values.empty() ? 0 : *std::max_element(c.values.begin(), c.values.end());
  double y_step = roundStep(most > 0 ? most : 1.0, 4);
  // A highest count of 1 would give a step of 0.5; raising it to 1 keeps ticks on whole numbers.
  if (c.counts) y_step = std::max(1.0, y_step);
  // The top is the next whole step: a maximum of 7 has step 2 and top 8. The lower bound of one
  // step keeps y_top above zero when all values are zero, as the heights are divided by it.
  const double y_top = std::max(y_step, std::ceil(most / y_step - 1e-9) * y_step);
  const double bw = pw / static_cast<double>(n);
  std::string s = openSvg(c.id, w, h, c.title);
  s += line(left, top + ph, left + pw, top + ph, "#333");
  s += line(left, top, left, top + ph, "#333");
  // The slack lets the top tick be drawn although adding y_step repeatedly may overshoot slightly.
  for (double v = 0; v <= y_top * (1 + 1e-9); v += y_step) {
    const double y = top + ph - ph * v / y_top;
    s += line(left - 4, y, left, y, "#333");
    s += text(left - 6, y + 4, tickText(v, y_step), "text-anchor=\"end\"");
  }
  const bool scale = c.x_high > c.x_low;
  // Rounds n / 11 up, so at most 11 labels are written: 25 bars give 3, and bars 0, 3 .. 24 are
  // labelled.
  const size_t every = std::max<size_t>(1, (n + 10) / 11);
  for (size_t i = 0; i < c.values.size(); ++i) {
    const double v = c.values[i];
    const double bh = ph * v / y_top;
    // There may be fewer labels than values; a missing one counts as empty. The reference keeps
    // the temporary string alive for the loop body.
    const std::string& label = i < c.bar_labels.size() ? c.bar_labels[i] : std::string();
    s += "<rect class=\"bar\" data-label=\"" + escaped(label) + "\" data-value=\"" +
         number("%.6g", v) + "\" x=\"" + px(left + bw * static_cast<double>(i) + 0.5) + "\" y=\"" +
         px(top + ph - bh) + "\" width=\"" + px(std::max(bw - 1.0, 0.5)) + "\" height=\"" + px(bh) +
         "\" fill=\"" + c.colour + "\"><title>" + escaped(label) + ": " + number("%.6g", v) +
         "</title></rect>";
    if (!scale && !label.empty() && i % every == 0)
      s += text(left + bw * (static_cast<double>(i) + 0.5), top + ph + 14, label, "text-anchor=\"middle\"");
  }
  if (scale) {
    // Ticks at round values between the ends, which are ticks themselves.
    const double step = roundStep(c.x_high - c.x_low, 8);
    // Starts at the first multiple of the step not below x_low: -20 to 20 has step 5 and ticks
    // -20, -15 .. 20.
    for (double v = std::ceil(c.x_low / step - 1e-9) * step; v <= c.x_high + step * 1e-9; v += step) {
      const double x = left + pw * (v - c.x_low) / (c.x_high - c.x_low);
      s += line(x, top + ph, x, top + ph + 4, "#333");
      s += text(x, top + ph + 15, tickText(v, step), "text-anchor=\"middle\"");
    }
  }
  if (c.marker >= 0) {
    // The marker is counted in bars, not in units of the scale: 2.5 stands in the middle of the
    // third bar.
    const double x = left + bw * c.marker;
    s += line(x, top, x, top + ph, "#000", "marker");
    // Past 70 % of the width the text goes to the left of the line, so that it does not run out of
    // the plot.
    const bool right_half = x > left + pw * 0.7;
    // Above the bars, so that none hides it.
    s += line(x, top - 4, x, top, "#000");
    s += text(right_half ? x - 3 : x + 3, top - 6, c.marker_label,
              right_half ? "text-anchor=\"end\"" : "");
  }
  s += text(left + pw / 2, h - 8, c.x_label, "text-anchor=\"middle\"");
  s += text(14, top + ph / 2, c.y_label, "text-anchor=\"middle\" transform=\"rotate(-90 14 " + px(top + ph / 2) + ")\"");
  return s + "</svg>";
}

namespace {

// The peptide with its b marks (below, blue) and y marks (above, red); a modified residue in
// colour with a dot under it, the glycosite with a green diamond; each with its names as the
// tooltip.
std::string peptideHeader(const ShownRecord& r, double left, double pw, double base) {
  std::string s;
  const size_t length = r.peptide.size();
  // Residues stand 22 px apart until the peptide gets too long: with 820 px, 50 residues are set
  // 16.4 px apart. An empty peptide must not reach the division.
  const double step = length ? std::min(22.0, pw / static_cast<double>(length)) : 0;
  const double start = left + (pw - step * static_cast<double>(length)) / 2;
  for (size_t i = 0; i < length; ++i) {
    const double x = start + step * (static_cast<double>(i) + 0.5);
    std::string names;
    bool modified = false, glycan = false;
    for (const ShownMod& m : r.mods) {
      // Positions count from 0, and one outside the peptide matches no residue and is not drawn.
      // Several modifications of one residue share a tooltip, their names joined by commas; if one
      // is a glycan, its colour and diamond win.
      if (m.position != static_cast<int>(i)) continue;
      names += (names.empty() ? "" : ", ") + m.name;
      (m.glycan ? glycan : modified) = true;
    }
    std::string attributes = "class=\"residue\" text-anchor=\"middle\" font-size=\"16\" font-family=\"monospace\"";
    if (glycan || modified) attributes += " font-weight=\"bold\" fill=\"" + std::string(glycan ? "#2e8b2e" : "#b5489a") + "\"";
    std::string letter = text(x, base, std::string(1, r.peptide[i]), attributes);
    // The 7 characters skipped are "</text>", so the tooltip lands inside the element.
    if (!names.empty()) letter.insert(letter.size() - 7, "<title>" + escaped(names) + "</title>");
    s += letter;
    if (glycan)
      s += "<path class=\"glycosite\" d=\"M" + px(x) + " " + px(base + 7) + "l4 4l-4 4l-4 -4z\" fill=\"#2e8b2e\"><title>" +
           escaped(names) + "</title></path>";
    else if (modified)
      s += "<circle class=\"modified\" cx=\"" + px(x) + "\" cy=\"" + px(base + 10) + "\" r=\"2.5\" fill=\"#b5489a\"><title>" +
           escaped(names) + "</title></circle>";
  }
  // Walks the gaps between residues. In PEPTIDE, gap 2 ends b2 (nterm[1]) and starts y5
  // (cterm[4]), so both marks can stand there. The size checks let a record come with short or
  // empty mark lists.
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
  return s;
}

// The first label of a peak as drawn: its ion without the deviation, and how many more it has.
std::string shortLabel(const std::string& labels) {
  // "y5/1.2,b3/0.4" becomes "y5 +1": the text up to the first comma, cut at its last slash, and
  // one more label per comma. Cutting at the last slash keeps any earlier one in the ion's name.
  const std::string first = labels.substr(0, labels.find(','));
  const size_t slash = first.rfind('/');
  std::string shown = slash == std::string::npos ? first : first.substr(0, slash);
  const auto more = std::count(labels.begin(), labels.end(), ',');
  if (more > 0) shown += " +" + std::to_string(more);
  return shown;
}

}  // namespace

std::string spectrumPlot(const ShownRecord& r, double tolerance, std::string_view unit,
                         const std::string& id) {
  const double w = 900, left = 60, right = 20, pw = w - left - right;
  // The peptide, room for the labels of the tallest peaks, the spectrum and the deviations.
  const double base = 48, label_ceiling = base + 18, spec_top = 130, spec_h = 200,
               err_top = spec_top + spec_h + 30, err_h = 80, h = err_top + err_h + 34;
  double lo = 1e300, hi = 0, top_intensity = 0;
  for (const ShownPeak& p : r.peaks) {
    lo = std::min(lo, p.mz);
    hi = std::max(hi, p.mz);
    top_intensity = std::max(top_intensity, p.intensity);
  }
  // Without peaks the starting values of lo and hi are still in place, so a plain 0 to 1000 axis
  // takes over.
  if (r.peaks.empty()) lo = 0, hi = 1000;
  const RoundAxis axis = roundAxis(lo, hi, 8);
  // Keeps y_of from dividing by zero when no peak has intensity.
  if (top_intensity <= 0) top_intensity = 1;
  auto x_of = [&](double mz) { return left + pw * (mz - axis.low) / (axis.high - axis.low); };
  auto y_of = [&](double intensity) { return spec_top + spec_h * (1 - intensity / top_intensity); };
  const double window = tolerance > 0 ? tolerance : 1.0;
  // Zero lies in the middle of the panel and positive deviations above it: with a tolerance of 20,
  // a deviation of 10 is 20 px up. Anything beyond the window is held at the panel's edge instead
  // of leaving it.
  auto e_of = [&](double d) {
    return err_top + err_h / 2 - (err_h / 2) * std::clamp(d / window, -1.0, 1.0);
  };
  std::string s = openSvg(id, w, h, "Annotated spectrum of " + r.name);
  s += peptideHeader(r, left, pw, base);

  // Axes of the spectrum and of the errors.
  s += line(left, spec_top + spec_h, left + pw, spec_top + spec_h, "#333");
  s += line(left, spec_top, left, spec_top + spec_h, "#333");
  s += text(left - 6, spec_top + 4, "100", "text-anchor=\"end\"");
  s += text(left - 6, spec_top + spec_h + 4, "0", "text-anchor=\"end\"");
  s += text(16, spec_top + spec_h / 2, "intensity %",
            "text-anchor=\"middle\" transform=\"rotate(-90 16 " + px(spec_top + spec_h / 2) + ")\"");
  for (double mz = axis.low; mz <= axis.high + axis.step * 1e-9; mz += axis.step) {
    s += line(x_of(mz), spec_top + spec_h, x_of(mz), spec_top + spec_h + 4, "#333");
    s += text(x_of(mz), spec_top + spec_h + 15, tickText(mz, axis.step), "text-anchor=\"middle\"");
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
      // kCount, the number of families, stands for no family here, so such a peak must not be
      // coloured by family.
      const bool assigned = p.family != ReportFamily::kCount;
      if (assigned != (pass == 1)) continue;
      s += line(x_of(p.mz), spec_top + spec_h, x_of(p.mz), y_of(p.intensity),
                assigned ? familyColour(p.family) : "#b0b0b0", assigned ? "peak assigned" : "peak");
    }
  // The labels, strongest peak first (the peaks come so): each that has room.
  std::vector<const ShownPeak*> labelled;
  // `labelled`, `shown` and `slots` grow together and share an index; the result of placeLabels is
  // read by the same index.
  std::vector<std::string> shown;
  std::vector<SlantedLabel> slots;
  for (const ShownPeak& p : r.peaks) {
    if (p.text.empty()) continue;
    const double x = x_of(p.mz) + 3, y = y_of(p.intensity) - 2;
    // As long as fits under the peptide and inside the plot.
    const double room = std::min((y - label_ceiling) / -kAlongY, (w - 4 - x) / kAlongX);
    std::string label = shortLabel(p.text);
    // Clamped at zero first, because converting a negative number to size_t is undefined.
    const auto fits = static_cast<size_t>(std::max(0.0, room / kCharWidth));
    // With room for 12, a longer label keeps 11 characters and an ellipsis; with room for fewer
    // than 3 it is dropped. It still gets a slot of length 0, so that the three lists stay in
    // step.
    if (label.size() > fits) label = fits >= 3 ? label.substr(0, fits - 1) + "…" : std::string();
    labelled.push_back(&p);
    slots.push_back({x, y, label.empty() ? 0.0 : kCharWidth * static_cast<double>(label.size())});
    shown.push_back(std::move(label));
  }
  const std::vector<bool> written = placeLabels(slots);
  for (size_t i = 0; i < labelled.size(); ++i) {
    if (!written[i]) continue;
    const SlantedLabel& at = slots[i];
    // Turned about its own starting point, so the text runs along the strip that placeLabels
    // tested.
    std::string t = text(at.x, at.y, shown[i],
                         "class=\"peak-label\" font-size=\"" + number("%g", kLabelFont) + "\" fill=\"" +
                             std::string(familyColour(labelled[i]->family)) + "\" transform=\"rotate(-60 " +
                             px(at.x) + " " + px(at.y) + ")\"");
    // The tooltip has the peak's full text, with the deviation and the further labels that the
    // short form leaves out.
    t.insert(t.size() - 7, "<title>" + escaped(labelled[i]->text) + "</title>");
    s += t;
  }
  for (const ShownError& e : r.errors)
    s += "<circle class=\"error-dot\" cx=\"" + px(x_of(e.mz)) + "\" cy=\"" + px(e_of(e.deviation)) +
         "\" r=\"2.5\" fill=\"" + std::string(familyColour(e.family)) + "\"/>";
  return s + "</svg>";
}

}  // namespace velmora
