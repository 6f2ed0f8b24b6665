/*
 * Writes the figures of a run as lines of "key value" text and reads them back. writeSummaryFile
 * gathers a RunFigures from the context, the report and the files on disk, and summaryFileText
 * renders it. readSummaryFile splits such a text into the map of a Values, then takes the keys one
 * by one into a RunFigures. Writer and reader must know the same keys: one that only the writer
 * has is refused as unknown, one that only the reader has as missing. Where a value is optional,
 * the word "none" stands for its absence.
 */
#include "run_report/summary_file.h"

#include <sys/stat.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "chemistry/annotator_context.h"
#include "library/output_file.h"
#include "library/rejected_records.h"
#include "pipeline/annotate_library.h"
#include "run_report/log_file.h"
#include "run_report/run_summary.h"

namespace velmora {

namespace {

// The reader compares this line byte for byte, so a changed text makes it refuse the files written
// before.
constexpr std::string_view kFirstLine = "velmora-summary 1";

// Shortest text that reads back as the same double.
std::string exact(double value) {
  // The shortest form of a double takes some two dozen characters at most, so the buffer cannot
  // run out and the error code is not looked at.
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

// Works on the text of the path: "." and ".." are folded without looking at links, and the file
// need not exist. In /data, "out/../a.tsv" gives "/data/a.tsv". If the current folder cannot be
// found, the path comes back as given.
std::string absolutePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// A value on one line: backslashes and control characters written out.
std::string escapedValue(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
    // characters; unsigned, they stay as they are.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (u < 0x20 || u == 0x7f) {
      // Four characters, such as \x0a for a line feed, and the closing zero.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

bool unescapedValue(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (i + 3 < text.size() && text[i + 1] == 'x') {
      // The test above made sure that two characters follow the x. from_chars may stop after the
      // first, as in \x1g, so its end is compared too.
      unsigned value = 0;
      const auto [end, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
      if (ec != std::errc() || end != text.data() + i + 4) return false;
      out += static_cast<char>(value);
      // With the loop's own step this passes the four characters of the escape.
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// One line of the file: the key, a blank and the value.
std::string keyLine(const char* key, const std::string& value) {
  // Nothing is escaped here: a caller must pass a value without line feeds, and a key without
  // blanks, since the reader cuts the line at the first one.
  return std::string(key) + " " + value + "\n";
}

std::string provenanceLines(const RunProvenance& p) {
  const auto line = [](const char* key, const std::string& value) {
    return keyLine(key, value.empty() ? std::string("none") : escapedValue(value));
  };
  return line("version", p.version) + line("revision", p.revision) + line("command", p.command) +
         line("started", p.started) + line("input", p.input) + line("output", p.output) +
         line("element-file", p.element_file) + line("mod-file", p.mod_file) +
         line("threads", std::to_string(p.threads)) + line("mzspeclib", p.mzspeclib) +
         line("report", p.report) + line("assay-library", p.assay_library);
}

// A file that cannot be looked up counts 0 bytes, the same as an empty one.
long long fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// The values of a summary file by key, each read once.
struct Values {
  // std::less<> lets find() take a string_view without building a string for it.
  std::map<std::string, std::string, std::less<>> text;
  std::string error;
  size_t taken = 0;  // keys read: a file with more lines holds a key no reader takes

  // Call it once for each key: a second call for the same key would raise `taken` again and upset
  // the reader's closing comparison with the number of lines. The pointer leads into the map and
  // holds as long as the entry does.
  const std::string* take(std::string_view key) {
    const auto it = text.find(key);
    if (it == text.end()) {
      if (error.empty()) error = "it has no \"" + std::string(key) + "\" line";
      return nullptr;
    }
    ++taken;
    return &it->second;
  }
  // Keeps the first error, so the reader can go on through the keys and still report the earliest
  // trouble.
  void wrong(std::string_view key, const std::string& value, const char* form) {
    if (error.empty())
      error = "its \"" + std::string(key) + "\" line holds \"" + value + "\", not " + form;
  }
  // The digits must fill the whole value: "12x" stops early, an empty value does not parse, and
  // one too large for long long reports a range error. The look at the first character also
  // refuses "-0", which the test for a negative number would let through.
  void count(std::string_view key, long long& out) {
    const std::string* v = take(key);
    if (!v) return;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    if (ec != std::errc() || end != v->data() + v->size() || v->empty() || (*v)[0] == '-' || out < 0)
      wrong(key, *v, "a count");
  }
  void number(std::string_view key, double& out) {
    const std::string* v = take(key);
    if (!v) return;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    // from_chars also reads "inf" and "nan", which isfinite turns away.
    if (ec != std::errc() || end != v->data() + v->size() || !std::isfinite(out) || out < 0)
      wrong(key, *v, "a number");
  }
  void flag(std::string_view key, bool& out) {
    const std::string* v = take(key);
    if (!v) return;
    if (*v != "0" && *v != "1") wrong(key, *v, "0 or 1");
    out = *v == "1";
  }
};

}  // namespace

std::string summaryPath(const std::string& output_path) { return output_path + ".summary"; }

namespace {

template <class Numbers>
std::string joined(const Numbers& numbers) {
  // The counts 3, 0 and 1 become "3 0 1", the form readCounts expects.
  std::string text;
  for (const auto n : numbers) {
    if (!text.empty()) text += ' ';
    text += std::to_string(n);
  }
  return text;
}

// Counts separated by blanks, exactly `out.size()` of them.
template <size_t N>
bool readCounts(const std::string& text, std::array<int64_t, N>& out) {
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) {
      // Exactly one blank, since from_chars skips none: two in a row fail at the next number. A
      // list that is too short ends here, with `at` on the end.
      if (at == end || *at != ' ') return false;
      ++at;
    }
    const auto [next, ec] = std::from_chars(at, end, out[i]);
    if (ec != std::errc() || out[i] < 0) return false;
    at = next;
  }
  // Text left over means too many counts. So when the number of bins or filters changes, files
  // written with the old number are refused.
  return at == end;
}

std::string qualityLines(const RunFigures& f) {
  // Plain keyLine, without the escaping and the "none" that provenanceLines adds, so both are done
  // by hand where a value needs them.
  const auto line = keyLine;
  const RunQuality& q = f.quality;
  // A path may hold any byte but the slash: escaped, it stays on its line.
  return line("stats", f.stats_path.empty() ? "none" : escapedValue(f.stats_path)) +
         line("stats-bytes", std::to_string(f.stats_bytes)) +
         line("filters", std::to_string(f.filters.active) + " " + exact(f.filters.min_assigned) +
                             " " + exact(f.filters.max_precursor_error) + " " +
                             exact(f.filters.min_coverage)) +
         line("filtered-bytes", std::to_string(f.filtered_bytes)) +
         line("quality-records", std::to_string(q.records)) +
         line("ion-trap-records", std::to_string(q.ion_trap_records)) +
         line("precursor-warnings", joined(q.precursor_warnings)) +
         line("filtered-records", std::to_string(q.filtered_records)) +
         line("filtered-by", joined(q.filtered_by)) + line("error-bins", joined(q.error_bins));
}

}  // namespace

// The reader finds values by key, so the order of the lines after the first is free. The tolerance
// is written and read back unescaped and must hold no line feed.
std::string summaryFileText(const RunFigures& f) {
  const auto line = keyLine;
  const auto count = [](long long n) { return std::to_string(n); };
  return std::string(kFirstLine) + "\n" + provenanceLines(f.provenance) +
         line("finished", f.finished ? "1" : "0") +
         line("tolerance", f.tolerance) + line("skip-invalid", f.skip_invalid ? "1" : "0") +
         line("part", f.part ? partLineText(*f.part) : "none") +
         line("records-read", count(f.records_read)) +
         line("records-annotated", count(f.records_annotated)) +
         line("records-rejected", count(f.records_rejected)) +
         line("peaks", count(f.totals.peaks)) +
         line("assigned-peaks", count(f.totals.assigned_peaks)) +
         line("intensity", exact(f.totals.intensity)) +
         line("assigned-intensity", exact(f.totals.assigned_intensity)) +
         line("seconds", exact(f.seconds)) + line("output-bytes", count(f.output_bytes)) +
         line("output-fingerprint", f.output_fingerprint.empty() ? "none" : f.output_fingerprint) +
         line("log-bytes", count(f.log_bytes)) +
         line("log-fingerprint", f.log_fingerprint.empty() ? "none" : f.log_fingerprint) +
         line("rejected-fingerprint", f.rejected_fingerprint.empty() ? "none" : f.rejected_fingerprint) +
         line("check-log-begin", count(f.check_log_begin)) +
         line("check-log-end", count(f.check_log_end)) +
         line("rejected-bytes", count(f.rejected_bytes)) + qualityLines(f);
}

// Goes through the first line, then the split into keys, then the values. A bad value does not end
// the reading; the first error is returned at the end, so after false `f` may be partly filled and
// must not be used. Pass a fresh RunFigures, because "none" leaves a field as it was.
bool readSummaryFile(std::string_view text, RunFigures& f, std::string& error) {
  if (text.substr(0, kFirstLine.size() + 1) != std::string(kFirstLine) + "\n") {
    error = "it does not begin with the line \"" + std::string(kFirstLine) + "\"";
    return false;
  }
  text.remove_prefix(kFirstLine.size() + 1);
  Values v;
  while (!text.empty()) {
    const size_t feed = text.find('\n');
    // Catches a file cut within a line; one cut between two lines shows up later as a missing key.
    if (feed == std::string_view::npos) {
      error = "its last line has no line feed (is it cut short?)";
      return false;
    }
    const std::string_view line = text.substr(0, feed);
    text.remove_prefix(feed + 1);
    // Only the first blank separates: "input /data/my lib.msp" gives the key "input" and the value
    // "/data/my lib.msp".
    const size_t blank = line.find(' ');
    const std::string key(line.substr(0, blank));
    // emplace refuses a key that is already there, which is how a repeated line is noticed.
    if (blank == std::string_view::npos || !v.text.emplace(key, line.substr(blank + 1)).second) {
      error = "the line \"" + std::string(line) + "\" is no \"key value\" line or repeats its key";
      return false;
    }
  }
  RunProvenance& p = f.provenance;
  const std::pair<const char*, std::string*> texts[] = {
      {"version", &p.version},      {"revision", &p.revision},
      {"command", &p.command},      {"started", &p.started},
      {"input", &p.input},          {"output", &p.output},
      {"element-file", &p.element_file}, {"mod-file", &p.mod_file},
      {"mzspeclib", &p.mzspeclib},  {"report", &p.report},
      {"assay-library", &p.assay_library}};
  for (const auto& [key, value] : texts)
    if (const std::string* t = v.take(key); t && *t != "none" && !unescapedValue(*t, *value))
      v.wrong(key, *t, "a text with \\\\ and \\xHH escapes");
  // count() fills a long long, so a field of another type goes through a local.
  long long threads = 0;
  v.count("threads", threads);
  p.threads = static_cast<int>(threads);
  v.flag("finished", f.finished);
  if (const std::string* t = v.take("tolerance")) f.tolerance = *t;
  v.flag("skip-invalid", f.skip_invalid);
  // This `p` is the text of the part line and hides the provenance of the same name inside the
  // statement.
  if (const std::string* p = v.take("part"); p && *p != "none") {
    PartLine part;
    std::string why;
    if (readPartLine(*p, part, why)) f.part = part;
    else v.wrong("part", *p, "none or a part line");
  }
  v.count("records-read", f.records_read);
  v.count("records-annotated", f.records_annotated);
  v.count("records-rejected", f.records_rejected);
  long long peaks = 0, assigned = 0;
  v.count("peaks", peaks);
  v.count("assigned-peaks", assigned);
  f.totals.peaks = peaks;
  f.totals.assigned_peaks = assigned;
  v.number("intensity", f.totals.intensity);
  v.number("assigned-intensity", f.totals.assigned_intensity);
  v.number("seconds", f.seconds);
  v.count("output-bytes", f.output_bytes);
  for (const auto& [key, value] : {std::pair<const char*, std::string*>{"output-fingerprint", &f.output_fingerprint},
                                    {"log-fingerprint", &f.log_fingerprint},
                                    {"rejected-fingerprint", &f.rejected_fingerprint}})
    if (const std::string* t = v.take(key); t && *t != "none") {
      if (isFingerprint(*t)) *value = *t;
      else v.wrong(key, *t, "none or 16 hexadecimal digits");
    }
  v.count("log-bytes", f.log_bytes);
  v.count("check-log-begin", f.check_log_begin);
  v.count("check-log-end", f.check_log_end);
  v.count("rejected-bytes", f.rejected_bytes);
  if (const std::string* s = v.take("stats"); s && *s != "none" && !unescapedValue(*s, f.stats_path))
    v.wrong("stats", *s, "a text with \\\\ and \\xHH escapes");
  v.count("stats-bytes", f.stats_bytes);
  if (const std::string* t = v.take("filters")) {
    std::istringstream in(*t);
    // The end must be reached by reading the last number itself, so a fifth word or even a
    // trailing blank is refused.
    if (!(in >> f.filters.active >> f.filters.min_assigned >> f.filters.max_precursor_error >>
          f.filters.min_coverage) || !in.eof())
      v.wrong("filters", *t, "the filters' bits and three numbers");
  }
  v.count("filtered-bytes", f.filtered_bytes);
  RunQuality& q = f.quality;
  // int64_t may be long instead of long long, and a long long& does not bind to it; hence the
  // local, reused for three counts.
  long long n = 0;
  v.count("quality-records", n);
  q.records = n;
  v.count("ion-trap-records", n);
  q.ion_trap_records = n;
  v.count("filtered-records", n);
  q.filtered_records = n;
  // Generic because the arrays differ in length; readCounts takes the number of counts it demands
  // from the type.
  const auto counts = [&](const char* key, auto& out) {
    if (const std::string* t = v.take(key); t && !readCounts(*t, out))
      v.wrong(key, *t, "counts separated by blanks");
  };
  counts("precursor-warnings", q.precursor_warnings);
  counts("filtered-by", q.filtered_by);
  counts("error-bins", q.error_bins);
  // Without an error every key asked for was found, so more lines than keys taken means a line
  // nobody asked for. With an error the numbers may differ for that reason alone.
  if (v.error.empty() && v.text.size() != v.taken) v.error = "it has a line of an unknown key";
  // Keeps 0 <= begin <= end <= log size, so that the range can be cut out of the log. A range of
  // 120 to 300 in a log of 250 bytes is refused.
  if (v.error.empty() && (f.check_log_begin > f.check_log_end || f.check_log_end > f.log_bytes))
    v.error = "its check-log lines lie outside its log";
  error = v.error;
  return error.empty();
}

// Sizes and fingerprints are taken from the files as they stand at this moment, so a file changed
// after this call no longer matches its summary.
bool writeSummaryFile(OutputFile& file, const AnnotatorContext& ctx, const RunReport& report,
                      const RunProvenance& provenance, const std::string& tolerance,
                      bool succeeded) {
  RunFigures f;
  f.provenance = provenance;
  // Needs both: the stages went to their end and the run's status is success.
  f.finished = report.finished && succeeded;
  f.tolerance = tolerance;
  f.skip_invalid = ctx.skip_invalid;
  f.part = report.part;
  f.records_read = report.records_read;
  f.records_annotated = report.records_annotated;
  f.records_rejected = report.records_rejected;
  f.totals = report.totals;
  f.seconds = report.seconds;
  f.output_bytes = fileSize(ctx.output_path);
  // What velmora-merge checks the output against: its size alone lets two records swapped pass.
  f.output_fingerprint = fileFingerprint(ctx.output_path);
  // The log as the run wrote it into <output>.log; a merge that finds no such file refuses
  // the part rather than lose its messages.
  f.log_bytes = static_cast<long long>(logEnd(ctx));
  f.check_log_begin = static_cast<long long>(report.check_log_begin);
  f.check_log_end = static_cast<long long>(report.check_log_end);
  // Looked up only if this run set records aside, so a file of that name from another run is not
  // counted. The filtered records below are treated the same way.
  f.rejected_bytes = report.records_rejected > 0 ? fileSize(rejectedPath(ctx.output_path)) : 0;
  // The log and the set-aside records too, which the merge joins as they are.
  if (f.log_bytes > 0) f.log_fingerprint = fileFingerprint(logPath(ctx.output_path));
  // Depends on the size set above; an empty or absent file keeps an empty fingerprint, written as
  // "none".
  if (f.rejected_bytes > 0) f.rejected_fingerprint = fileFingerprint(rejectedPath(ctx.output_path));
  f.quality = report.quality;
  f.filters = ctx.filters;
  // Absolute, so that velmora-merge finds the table from any folder.
  f.stats_path = ctx.stats_path.empty() ? "" : absolutePath(ctx.stats_path);
  f.stats_bytes = ctx.stats_path.empty() ? 0 : fileSize(ctx.stats_path);
  f.filtered_bytes = report.quality.filtered_records > 0 ? fileSize(filteredPath(ctx.output_path)) : 0;
  // A failed append skips the commit, so an incomplete summary is not moved into place.
  return file.append(summaryFileText(f)) && file.commit();
}

std::string shellCommand(const std::vector<std::string>& words) {
  std::string command;
  for (const std::string& word : words) {
    if (!command.empty()) command += ' ';
    // An empty word needs quotes as well, or it would vanish from the command. The list holds the
    // characters that go unquoted; others, such as a blank, $ or *, put the whole word in quotes.
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_./:=,+@%^-") == std::string::npos;
    if (plain) {
      command += word;
      continue;
    }
    command += '\'';
    // Between single quotes a POSIX shell takes each character literally but cannot take a single
    // quote. So the quoting is closed, an escaped quote added and the quoting opened again: it's
    // becomes 'it'\''s'.
    for (const char c : word) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += '\'';
  }
  return command;
}

}  // namespace velmora
