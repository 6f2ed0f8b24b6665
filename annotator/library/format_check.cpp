#include "library/format_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chemistry/annotator_context.h"
#include "core/numbers.h"
#include "core/ordered_pool.h"
#include "core/stop_signal.h"
#include "library/byte_words.h"
#include "library/glycan_name.h"
#include "library/inline_marks.h"
#include "library/library_text.h"
#include "library/line_excerpt.h"
#include "library/record_fields.h"
#include "library/record_lines.h"
#include "library/record_pieces.h"

namespace velmora {

namespace {

// The longest modification text, glycan text and peptide, and the highest charge, the annotator
// takes.
constexpr size_t kMaxModsLength = 4999;
constexpr size_t kMaxGlycanLength = 199;
constexpr long long kMaxCharge = 99;
constexpr size_t kMaxPeptideLength = 1000;
constexpr long long kMaxResiduesTimesCharge = 20000;

// Faulty records whose messages the console shows; the log file holds all.
constexpr long long kFaultyRecordsShown = 50;

struct CheckState {
  std::map<std::string, bool> glycan_names;  // name -> every unit known
};

void report(Diagnostics& ctx) { logFailure(ctx, ""); }

// "X is not a residue", "X and Z are not residues", "X, Z and 3 more are not residues".
std::string residueList(std::string_view letters) {
  if (letters.size() == 1) return std::string(letters) + " is not a residue";
  std::string text(1, letters[0]);
  if (letters.size() == 2) return text + " and " + letters[1] + " are not residues";
  return text + ", " + letters[1] + " and " + std::to_string(letters.size() - 2) +
         " more are not residues";
}

// A record's messages of one kind after the first are counted, not written: the first one
// then ends with "(and N more in this record)".
struct KindBound {
  struct Kind {
    size_t end = 0;  // where the first message's line feed is in the log
    long long more = 0;
  };
  std::map<int, Kind> kinds;
  // True for the first message of its kind; a later one is only counted.
  bool first(int kind) {
    auto [it, is_new] = kinds.try_emplace(kind);
    if (!is_new) ++it->second.more;
    return is_new;
  }
  void written(Diagnostics& ctx, int kind) { kinds[kind].end = ctx.log.size() - 1; }
  // Adds the counts to the first messages, the last one in the log first.
  void finish(Diagnostics& ctx) {
    std::vector<Kind> ordered;
    for (const auto& [kind, k] : kinds)
      if (k.more > 0) ordered.push_back(k);
    std::sort(ordered.begin(), ordered.end(),
              [](const Kind& a, const Kind& b) { return a.end > b.end; });
    for (const Kind& k : ordered)
      ctx.log.insert(k.end, " (and " + std::to_string(k.more) + " more in this record)");
  }
};

enum MessageKind {
  kUnmarkedMark,
  kPositionOutside,
  kLetterMismatch,
  kGlycanTooLong,
  kGlycanUnits,
  kUnknownMod
};

bool checkLineLengths(Diagnostics& ctx, const RecordLines& record) {
  for (const auto& l : record.lines) {
    if (l.text.size() <= kMaxLineLength) continue;
    ctx.message_builder << "! line " << l.number << ": line of " << l.text.size()
                        << " characters is longer than 64 MiB (" << kMaxLineLength
                        << "); it begins \"" << lineExcerpt(l.text) << "\".\n";
    report(ctx);
    return false;
  }
  return true;
}

// The charge is read from the digits after the "/" (text without digits reads as 0), as
// libraries have always been read; what that reading drops, and a charge of 0, under which no
// fragment or precursor ion forms, are told once for the record. The modification text may
// follow the digits after a "_".
void warnOfChargeText(Diagnostics& ctx, std::string_view name_line, size_t slash,
                      long long charge, int64_t line_number) {
  std::string_view text = name_line.substr(slash + 1);
  text = text.substr(0, text.find('_'));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const bool has_digits = i > digits;
  const std::string_view after = text.substr(i);
  if (charge != 0 && after.empty()) return;
  ctx.message_builder << "! line " << line_number << " " << lineExcerpt(name_line)
                      << ": the charge reads as " << charge;
  if (charge == 0) {
    if (text.empty()) ctx.message_builder << " (nothing stands after the /)";
    else if (!has_digits) ctx.message_builder << " (\"" << lineExcerpt(text) << "\" is no charge)";
    else if (!after.empty())
      ctx.message_builder << " (\"" << lineExcerpt(after) << "\" after its digits is left out)";
    ctx.message_builder << ", so no fragment or precursor ion forms.\n";
  } else {
    ctx.message_builder << "; \"" << lineExcerpt(after) << "\" after its digits is left out.\n";
  }
  logMessage(ctx, "");
}

// The Name line: "/" before the charge, residue letters, and the sizes the annotator takes.
bool checkNameLine(Diagnostics& ctx, const LoadedTables& tables, const RecordLines& record,
                   const MarkedPeptide& marked) {
  const std::string_view name_line = record.lines[0].text;
  const int64_t n = record.lines[0].number;
  const size_t slash = name_line.find('/');
  if (slash == std::string::npos) {
    ctx.message_builder << "! line " << n << " " << lineExcerpt(name_line) << " wrong format: without / \n";
    report(ctx);
    return false;
  }
  const std::string_view peptide = marked.residues;
  if (peptide.empty()) {
    ctx.message_builder << "! line " << n << " " << lineExcerpt(name_line)
                        << ": no peptide before the / (at least one residue is needed).\n";
    report(ctx);
    return false;
  }
  // The letters that are no residue, each once, in one message.
  std::string faulty;
  for (char c : peptide)
    if (!tables.chemistry.has_residue[static_cast<unsigned char>(c)] &&
        faulty.find(c) == std::string::npos)
      faulty += c;
  if (!faulty.empty()) {
    ctx.message_builder << "! line " << n << " " << lineExcerpt(name_line) << ": "
                        << residueList(faulty) << ".\n";
    report(ctx);
    return false;
  }
  // Internal fragments grow with the square of the length: a protein-sized sequence would take
  // gigabytes, and no peptide library holds one.
  if (peptide.size() > kMaxPeptideLength) {
    ctx.message_builder << "! line " << n << ": peptide of " << peptide.size()
                        << " residues is longer than " << kMaxPeptideLength << ".\n";
    report(ctx);
    return false;
  }

  const long long charge = leadingInt(name_line.substr(slash + 1));
  if (charge > kMaxCharge || charge < -kMaxCharge) {
    ctx.message_builder << "! line " << n << " " << lineExcerpt(name_line) << ": charge " << charge
                        << " is outside -99 to 99 and not supported.\n";
    report(ctx);
    return false;
  }
  warnOfChargeText(ctx, name_line, slash, charge, n);
  // Fragments come at every charge up to the precursor's: a long peptide at a high charge
  // would take gigabytes too.
  const long long charges = std::max(1LL, charge < 0 ? -charge : charge);
  if (static_cast<long long>(peptide.size()) * charges > kMaxResiduesTimesCharge) {
    ctx.message_builder << "! line " << n << ": peptide of " << peptide.size()
                        << " residues at charge " << charge
                        << " would give more fragments than can be annotated (residues times "
                           "charge at most "
                        << kMaxResiduesTimesCharge << ").\n";
    report(ctx);
    return false;
  }
  return true;
}

// Where the field after the m/z and the intensity begins: quotes belong there only.
size_t annotationStart(std::string_view line) {
  size_t i = 0;
  const auto blank = [&](size_t at) { return line[at] == ' ' || line[at] == '\t'; };
  for (int field = 0; field < 2; ++field) {
    while (i < line.size() && blank(i)) ++i;
    while (i < line.size() && !blank(i)) ++i;
  }
  return i;
}

// The "Num peaks: " line and the peak lines after it, up to the first empty line.
bool checkPeakLines(Diagnostics& ctx, const RecordLines& record) {
  const std::string_view name_line = record.lines[0].text;
  const int64_t n = record.lines[0].number;
  // Every record needs its "Num peaks: " line before the next record starts.
  size_t num_peaks = 0;
  while (num_peaks < record.lines.size() && !isNumPeaksLine(record.lines[num_peaks].text))
    ++num_peaks;
  if (num_peaks == record.lines.size()) {
    ctx.message_builder << "! line " << n << " " << lineExcerpt(name_line)
                        << ": no \"Num peaks: \" line before the next record or the end of the file.\n";
    report(ctx);
    return false;
  }

  // Peak lines: after "Num peaks: " up to the first empty line; each needs two numbers.
  for (size_t k = num_peaks + 1; k < record.lines.size(); ++k) {
    const LibraryLine& l = record.lines[k];
    if (isEmptyLine(l.text)) break;
    if (!peakLineHasTwoNumbers(l.text)) {
      ctx.message_builder << "! line " << l.number << ": peak line \"" << lineExcerpt(l.text)
                          << "\" does not hold an m/z and an intensity.\n";
      report(ctx);
      return false;
    }
    // The labels are written into the quoted annotation, which must be one quoted text for the
    // line to stay well formed.
    if (!holdsByte(l.text, '"')) continue;
    const auto quotes = std::count(l.text.begin(), l.text.end(), '"');
    const bool quoted_field = quotes == 2 && l.text.find('"') >= annotationStart(l.text);
    if (quotes != 0 && !quoted_field) {
      ctx.message_builder << "! line " << l.number << ": peak line \"" << lineExcerpt(l.text)
                          << "\" does not hold one quoted annotation.\n";
      report(ctx);
      return false;
    }
  }
  return true;
}

// The modification text (from the Name line or the Comment line's Mods=) and its items: each
// position inside the peptide on the residue it names, each name known, the units of each
// glycan known, and every inline mark of the peptide backed by an item on its residue.
bool checkModifications(Diagnostics& ctx, const LoadedTables& tables, const RecordLines& record,
                        const MarkedPeptide& marked, CheckState& state) {
  KindBound bound;
  // Writes the message `build` makes when it is the record's first of its kind.
  const auto fault = [&](int kind, const auto& build) {
    if (!bound.first(kind)) {
      ctx.ok = 0;
      return;
    }
    build();
    report(ctx);
    bound.written(ctx, kind);
  };
  const std::string_view name_line = record.lines[0].text;
  const std::string_view peptide = marked.residues;
  const int64_t n = record.lines[0].number;
  std::vector<bool> modified(peptide.size(), false);  // positions the modification text names
  // Every inline mark needs an item of the modification text on its residue.
  auto checkMarks = [&] {
    for (const InlineMark& mark : marked.marks) {
      if (modified[mark.position]) continue;
      fault(kUnmarkedMark, [&] {
        ctx.message_builder << "! line " << n << " " << lineExcerpt(name_line) << ": inline mark "
                            << mark.text << " on residue " << peptide[mark.position]
                            << " (position " << mark.position
                            << ") has no modification in the modification text.\n";
      });
    }
    bound.finish(ctx);
    return ctx.ok != 0;
  };
  std::string mods;
  int64_t m = n;
  const size_t underscore = name_line.find('_');
  if (underscore != std::string::npos) {
    mods = name_line.substr(underscore + 1);
  } else {
    const LibraryLine* comment = nullptr;
    for (const auto& l : record.lines)
      if (startsWith(l.text, "Comment")) {
        comment = &l;
        break;
      }
    if (!comment) return checkMarks();  // no modification text: nothing more to examine
    m = comment->number;
    if (!modsFromComment(comment->text, mods)) {
      ctx.message_builder << "! line " << m << " does not have mods= for " << lineExcerpt(name_line) << "\n";
      report(ctx);
      return false;
    }
  }
  if (mods.size() > kMaxModsLength) {
    ctx.message_builder << "! line " << m << " " << lineExcerpt(name_line) << ": modification text of "
                        << mods.size() << " characters is longer than " << kMaxModsLength << ".\n";
    report(ctx);
    return false;
  }
  if (leadingInt(mods) == 0) return checkMarks();
  const char separator = modSeparator(mods);
  if (separator == '\0') {
    ctx.message_builder << "! line " << m << " " << lineExcerpt(name_line)
                        << ": wrong format without ( or /\n";
    report(ctx);
    return false;
  }
  forEachModItem(mods, [&](std::string_view item) {
    if (item.find(',') == std::string_view::npos) return;
    const long long p = leadingInt(item);
    const size_t last_comma = item.rfind(',');
    const char letter = last_comma > 0 ? item[last_comma - 1] : '\0';
    if (p < 0 || p >= static_cast<long long>(peptide.size())) {
      fault(kPositionOutside, [&] {
        ctx.message_builder << "! line " << m << " " << lineExcerpt(name_line) << ": mod "
                            << separator << lineExcerpt(item) << " names position " << p
                            << " outside the peptide.\n";
      });
    } else if (letter != peptide[static_cast<size_t>(p)]) {
      fault(kLetterMismatch, [&] {
        ctx.message_builder << "! line " << m << " " << lineExcerpt(name_line) << ": mod "
                            << separator << lineExcerpt(item) << " do not match sequence.\n";
      });
    } else {
      modified[static_cast<size_t>(p)] = true;
    }
    const std::string_view name = modItemName(item);
    if (startsWith(name, "G:")) {
      if (name.size() - 2 > kMaxGlycanLength) {
        fault(kGlycanTooLong, [&] {
          ctx.message_builder << "! line " << m << ": glycan " << name.substr(0, 40)
                              << "... has more than " << kMaxGlycanLength << " characters.\n";
        });
      } else {
        // A name's units are looked up once; a faulty one is named again in every record.
        const auto [known, first] = state.glycan_names.try_emplace(std::string(name), true);
        if (first || !known->second) {
          const int32_t ok = ctx.ok;
          ctx.ok = 1;
          // A faulty glycan of the record after the first is counted, its message dropped.
          const size_t log_before = ctx.log.size();
          checkGlycanName(known->first, tables, ctx);
          known->second = ctx.ok != 0;
          if (!known->second) {
            if (bound.first(kGlycanUnits)) bound.written(ctx, kGlycanUnits);
            else ctx.log.resize(log_before);
          }
          ctx.ok = ok && ctx.ok;
        }
      }
    } else if (!tables.chemistry.mod(name)) {
      fault(kUnknownMod, [&] {
        ctx.message_builder << "! line " << m << ": mod " << lineExcerpt(name) << " in "
                            << lineExcerpt(mods) << " unknown.\n";
      });
    }
  });
  return checkMarks();
}

// One record; false (with its messages in the log) when it is faulty.
bool checkRecord(Diagnostics& ctx, const LoadedTables& tables, const RecordLines& record,
                 CheckState& state) {
  const MarkedPeptide marked = readInlineMarks(namePeptide(record.lines[0].text));
  return checkLineLengths(ctx, record) && checkNameLine(ctx, tables, record, marked) &&
         checkPeakLines(ctx, record) && checkModifications(ctx, tables, record, marked, state);
}

// The pieces of the library are checked by the run's threads and taken in library order.
constexpr size_t kPieceBytes = size_t{1} << 20;  // at most
// Pieces in flight a thread: a checked piece holds little besides its messages, and a window
// this wide lets the pool go on past a thread that is slow at its first piece.
constexpr size_t kPiecesPerThread = 8;

struct CheckedRecord {
  size_t log_end = 0;  // where its messages end in the piece's log
  bool faulty = false;
};

struct CheckedPiece {
  RecordPiece piece;
  std::vector<CheckedRecord> records;
  std::string log;
  std::vector<int64_t> block_feeds;  // of the line index, on the first pass
};

// The glycan names one thread has looked up, and its record.
struct PieceChecker {
  CheckState state;
  RecordLines record;

  // With `text` (the whole library), the first pass: the piece's line feeds are counted too.
  void check(CheckedPiece& piece, AnnotatorContext* ctx, std::string_view text = {}) {
    piece.records.clear();
    piece.block_feeds.clear();
    ctx->log.clear();
    if (!text.empty()) {
      const size_t begin = static_cast<size_t>(piece.piece.text.data() - text.data());
      LineIndex::countBlocks(text, begin, begin + piece.piece.text.size(), piece.block_feeds);
    }
    LibraryScanner scanner(piece.piece.text, piece.piece.lines_before);
    // The common peak lines pass at a glance; checkPeakLines reads the first other one on.
    const auto glanced = [](std::string_view rest) {
      const size_t length = glancedPeakLineLength(rest);
      return length > kMaxLineLength ? 0 : length;
    };
    while (scanner.next(record, glanced)) {
      ctx->ok = 1;
      const bool faulty = !checkRecord(*ctx, ctx->tables(), record, state);
      piece.records.push_back({ctx->log.size(), faulty});
    }
    std::swap(piece.log, ctx->log);
  }
};

}  // namespace

int checkLibraryFormat(AnnotatorContext& ctx, LibraryText& library, LibraryCheck* check,
                       ThreadContexts* contexts, WorkerThreads* workers) {
  if (ctx.verbose) std::fputs("Check format:", stdout);
  if (!library.open(ctx.input_path)) {
    logFailure(ctx, "! " + ctx.input_path + " " + library.failure() + ".\n");
    return 0;
  }
  LibraryCheck found;
  const size_t threads = static_cast<size_t>(std::max(1, ctx.threads));
  std::vector<PieceChecker> checkers;
  checkers.resize(threads);
  std::optional<ThreadContexts> own;
  if (!contexts) contexts = &own.emplace(ctx);
  contexts->reserve(threads);
  bool complete = false;
  try {
    // The first pass checks the pieces and counts their lines, for the line index of the
    // annotation and the lines before each piece: no pass of its own reads the library first.
    // Until they are known a piece's messages would name the wrong lines, so a piece with
    // messages is checked again once they are (faulty records are few: this costs little).
    const std::string_view text = library.text();
    LineIndex index;
    index.start(text.size());
    std::vector<RecordPiece> recheck;  // the pieces with messages, with the lines before them
    int64_t lines = library.linesBefore();
    RecordPieces pieces(text, kPieceBytes, false, library.linesBefore(), threads);
    pieces.leaveLinesUncounted();
    complete = runInOrder<CheckedPiece>(
        threads, threads * kPiecesPerThread,
        [&](CheckedPiece& piece) { return pieces.next(piece.piece); },
        [&](CheckedPiece& piece, size_t thread) {
          checkers[thread].check(piece, &contexts->of(thread), text);
        },
        [&](const CheckedPiece& piece) {
          if (stopSignal()) return false;
          index.add(static_cast<size_t>(piece.piece.text.data() - text.data()), piece.block_feeds);
          if (!piece.log.empty()) {
            recheck.push_back(piece.piece);
            recheck.back().lines_before = lines;
          }
          for (const int64_t feeds : piece.block_feeds) lines += feeds;
          for (const CheckedRecord& record : piece.records) {
            if (record.faulty) found.faulty.push_back(found.records);
            ++found.records;
          }
          return true;
        },
        // Checking a piece takes a thread about as long as making ten: the caller only makes
        // them, or it would leave the pool waiting.
        false, workers);
    index.finish();
    library.takeLineIndex(std::move(index));
    // The messages, in library order, each record's after the one before (a library without
    // any starts no threads for them).
    size_t next = 0;
    long long faulty_seen = 0;
    complete = complete && (recheck.empty() || runInOrder<CheckedPiece>(
        threads, threads * kPiecesPerThread,
        [&](CheckedPiece& piece) {
          if (next == recheck.size()) return false;
          piece.piece = recheck[next++];
          return true;
        },
        [&](CheckedPiece& piece, size_t thread) {
          checkers[thread].check(piece, &contexts->of(thread));
        },
        [&](const CheckedPiece& piece) {
          size_t log_at = 0;
          for (const CheckedRecord& record : piece.records) {
            if (stopSignal()) return false;
            const int64_t log_before = logEnd(ctx);
            ctx.log.append(piece.log, log_at, record.log_end - log_at);
            log_at = record.log_end;
            // Every faulty record is named; the console shows the first ones.
            if (record.faulty && faulty_seen++ == kFaultyRecordsShown)
              ctx.console_cut_begin = log_before;
          }
          spillLog(ctx);
          return true;
        },
        false, workers));
  } catch (const std::bad_alloc&) {
    logFailure(ctx, "! not enough memory to check the library with " + std::to_string(threads) +
                        " threads; fewer threads (-t) need less memory.\n");
    return 0;
  }
  if (!complete) {
    logFailure(ctx, std::string("! stopped by ") + stopSignalName(stopSignal()) + ".\n");
    return 0;
  }
  if (static_cast<long long>(found.faulty.size()) > kFaultyRecordsShown) {
    ctx.console_cut_end = logEnd(ctx);
    ctx.records_cut = static_cast<long long>(found.faulty.size()) - kFaultyRecordsShown;
  }
  ctx.ok = found.faulty.empty() ? 1 : 0;
  // A part that velmora-split left empty (more parts than records) is no failure.
  if (found.records == 0 && !library.part())
    logFailure(ctx, "! no \"Name: \" record found in " + ctx.input_path +
                        ": it is not an MSP library.\n");
  const bool go_on = ctx.ok || (ctx.skip_invalid && found.records > 0);
  if (check) *check = std::move(found);
  if (!go_on) return 0;
  ctx.ok = 1;
  if (ctx.verbose) std::fputs("done\n", stdout);
  return 1;
}

}  // namespace velmora
