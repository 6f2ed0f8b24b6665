#include "annotation/mzspeclib_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <map>
#include <vector>

#include "annotation/glyco_annotation.h"
#include "annotation/mzpaf_label.h"
#include "annotation/plain_annotation.h"
#include "chemistry/annotator_context.h"
#include "core/numbers.h"
#include "ions/glycan_compositions.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

// Glycan unit codes of the engine and their ProForma 2.0 monosaccharide names.
constexpr std::pair<const char*, const char*> kProformaUnits[] = {
    {"Sg", "NeuGc"}, {"G", "HexNAc"}, {"H", "Hex"}, {"F", "Fuc"}, {"S", "NeuAc"}, {"P", "Pent"}};

// The Unimod names of the engine's modifications that are named otherwise.
std::string unimodName(std::string_view name) {
  constexpr std::pair<std::string_view, const char*> kUnimod[] = {
      {"CAM", "Carbamidomethyl"}, {"TMT", "TMT6plex"}, {"iTRAQ", "iTRAQ4plex"}};
  for (const auto& [engine, unimod] : kUnimod)
    if (name == engine) return unimod;
  return std::string(name);
}

// "HexNAc4Hex5Fuc1" from the engine's composition text "G4H5F"; empty when a unit has no name.
std::string proformaGlycan(std::string_view part) {
  std::string out;
  while (!part.empty()) {
    const char* name = nullptr;
    for (const auto& [code, proforma] : kProformaUnits)
      if (part.substr(0, std::string_view(code).size()) == code) {
        name = proforma;
        part.remove_prefix(std::string_view(code).size());
        break;
      }
    if (!name) return {};
    int n = 0;
    while (!part.empty() && part[0] >= '0' && part[0] <= '9') {
      n = n * 10 + (part[0] - '0');
      part.remove_prefix(1);
    }
    out += name;
    out += std::to_string(n == 0 ? 1 : n);
  }
  return out;
}

std::string shortest(double v) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

// The statistics of the record's Comment as (key, value) pairs; quoted values lose their quotes.
std::vector<std::pair<std::string, std::string>> statisticPairs(const SpectrumRecord& r) {
  std::string_view text = r.comment_statistics;
  if (text.empty() && !r.added_comment_line.empty()) {
    text = r.added_comment_line;
    text.remove_prefix(text.find(':') + 1);
  }
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) break;
    const std::string key(text.substr(i, eq - i));
    size_t end = eq + 1;
    std::string value;
    if (end < text.size() && text[end] == '"') {
      const size_t close = text.find('"', end + 1);
      value = std::string(text.substr(end + 1, close == std::string_view::npos ? text.npos : close - end - 1));
      end = close == std::string_view::npos ? text.size() : close + 1;
    } else {
      const size_t blank = text.find(' ', end);
      value = std::string(text.substr(end, blank == std::string_view::npos ? text.npos : blank - end));
      end = blank == std::string_view::npos ? text.size() : blank;
    }
    if (key != "Mods" && key != "Theo_mz") out.emplace_back(key, value);
    i = end;
  }
  return out;
}

// The PSI-MS term of a statistic, or null for an "other attribute".
const char* statisticTerm(const std::string& key) {
  if (key.rfind("Unassigned_all_", 0) == 0) return "MS:1003079|total unassigned intensity fraction";
  if (key.rfind("Unassigned_", 0) == 0) return "MS:1003080|top 20 peak unassigned intensity fraction";
  return nullptr;
}

// The first two blank- or tab-separated fields of a peak line.
void appendPeakFields(std::string& out, std::string_view line) {
  for (int field = 0; field < 2; ++field) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const size_t end = line.find_first_of(" \t");
    out += line.substr(0, end);
    out += '\t';
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  }
}

}  // namespace

void appendMzSpecLibHeader(std::string& out, std::string_view library_name) {
  out += "<mzSpecLib>\nMS:1003186|library format version=1.0\nMS:1003188|library name=";
  out += library_name;
  out += '\n';
}

std::string proformaIon(const SpectrumRecord& r, const AnnotatorContext& ctx,
                        const PlainScratch* plain) {
  std::map<int, std::vector<std::string>> marks;
  if (plain) {
    for (const ModificationItem& item : plain->ions.mods.items)
      if (ctx.tables().chemistry.mod(item.name)) marks[item.position].push_back(unimodName(item.name));
  } else {
    for (const auto& [pos, names] : r.mod_names_by_pos)
      for (const auto& [k, name] : names) {
        (void)k;
        if (name.rfind("G:", 0) == 0) {
          const std::string glycan = proformaGlycan(std::string_view(name).substr(2));
          const std::string* formula = modFormulaOf(r, ctx.tables(), name);
          if (!glycan.empty())
            marks[pos].push_back("Glycan:" + glycan);
          else if (formula)
            marks[pos].push_back("Formula:" + *formula);
        } else if (ctx.tables().chemistry.mod(name)) {
          marks[pos].push_back(unimodName(name));
        }
      }
  }
  std::string out;
  for (size_t i = 0; i < r.sequence.size(); ++i) {
    out += r.sequence[i];
    if (auto it = marks.find(static_cast<int>(i)); it != marks.end())
      for (const std::string& m : it->second) out += "[" + m + "]";
  }
  out += '/';
  out += std::to_string(r.charge);
  return out;
}

void appendMzSpecLibRecord(std::string& out, const SpectrumRecord& r, const AnnotatorContext& ctx,
                           int64_t key, const PlainScratch* plain, const GlycoScratch* glyco) {
  out += "<Spectrum=" + std::to_string(key) + ">\n";
  appendMzSpecLibBody(out, r, ctx, plain, glyco);
}

void appendMzSpecLibBody(std::string& out, const SpectrumRecord& r, const AnnotatorContext& ctx,
                         const PlainScratch* plain, const GlycoScratch* glyco) {
  std::string_view name = r.header_lines.empty() ? std::string_view() : r.header_lines[0];
  if (name.rfind("Name: ", 0) == 0) name.remove_prefix(6);
  out += "MS:1003061|library spectrum name=";
  out += name;
  out += '\n';
  if (r.precursor_mz > 0.0)
    out += "MS:1003208|experimental precursor monoisotopic m/z=" + shortest(r.precursor_mz) + "\n";
  out += "MS:1000041|charge state=" + std::to_string(r.charge) + "\n";
  out += "MS:1003059|number of peaks=" + std::to_string(r.peaks.size()) + "\n";
  int group = 0;
  for (const auto& [k, value] : statisticPairs(r)) {
    if (const char* term = statisticTerm(k)) {
      out += std::string(term) + "=" + value + "\n";
      continue;
    }
    const std::string g = "[" + std::to_string(++group) + "]";
    out += g + "MS:1003275|other attribute name=" + k + "\n";
    out += g + "MS:1003276|other attribute value=" + value + "\n";
  }
  out += "<Analyte=1>\nMS:1003270|proforma peptidoform ion notation=" +
         proformaIon(r, ctx, plain) + "\n";
  out += "MS:1000041|charge state=" + std::to_string(r.charge) + "\n";
  out += "MS:1003053|theoretical monoisotopic m/z=";
  appendFixed(out, r.theo_precursor_mz, 4);
  out += "\n<Interpretation=1>\nMS:1003163|analyte mixture members=1\n<Peaks>\n";
  const MzpafSettings settings = mzpafSettings(ctx);
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    appendPeakFields(out, r.peaks[i].line_text);
    if (plain)
      appendMzpafPeak(out, *plain, i, r.peaks[i].peak_mz, settings);
    else if (glyco)
      appendMzpafPeak(out, *glyco, i, r.peaks[i].peak_mz, settings);
    else
      out += '?';
    out += '\n';
  }
  out += '\n';
}

MzSpecLibOutput::~MzSpecLibOutput() {
  if (fd_ < 0) return;
  // A run that ends early keeps the blocks it made, as the library output keeps its records.
  (void)put(buffer_);
  ::close(fd_);
}

bool MzSpecLibOutput::open(const std::string& path) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  std::string stem = path.substr(path.rfind('/') + 1);
  for (const char* ext : {".txt", ".mzSpecLib", ".mzspeclib"})
    if (stem.size() > std::string_view(ext).size() && stem.ends_with(ext))
      stem.resize(stem.size() - std::string_view(ext).size());
  buffer_.clear();
  appendMzSpecLibHeader(buffer_, stem);
  return true;
}

bool MzSpecLibOutput::put(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int MzSpecLibOutput::write(std::string_view body, AnnotatorContext& ctx) {
  if (fd_ < 0) return 1;
  buffer_ += "<Spectrum=";
  buffer_ += std::to_string(++records_);
  buffer_ += ">\n";
  buffer_ += body;
  // Written in large pieces: one write a record would cost more than making the block.
  constexpr size_t kWriteSize = size_t{1} << 20;
  if (buffer_.size() < kWriteSize) return 1;
  const bool written = put(buffer_);
  buffer_.clear();
  if (written) return 1;
  logFailure(ctx, "! " + path_ + " cannot be written (is the disk full?).\n");
  return 0;
}

int MzSpecLibOutput::close(AnnotatorContext& ctx) {
  const bool written = fd_ < 0 || put(buffer_);
  buffer_.clear();
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && (::close(fd) != 0 || !written)) {
    logFailure(ctx, "! " + path_ + " cannot be written (is the disk full?).\n");
    return 0;
  }
  return 1;
}

}  // namespace velmora
