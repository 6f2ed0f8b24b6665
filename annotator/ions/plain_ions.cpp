#include "ions/plain_ions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "chemistry/annotator_context.h"
#include "ions/fragment_builder.h"
#include "ions/ion_losses.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

uint32_t addFragment(PlainIons& ions, IonFamily family, int number, std::string_view stem,
                     const Composition& formula, double mass) {
  // Made in place: a fragment is mostly its formula, copied once.
  ions.fragments.push_back(Fragment{family, static_cast<int16_t>(number),
                                    static_cast<uint32_t>(ions.names.size()),
                                    static_cast<uint16_t>(stem.size()), formula, mass});
  ions.names += stem;
  return static_cast<uint32_t>(ions.fragments.size() - 1);
}

// A key of a b, y or precursor stem ("b12", "y3", "p") that orders as the texts do: the
// family's letter, then the number's digits as written, each digit d as d + 1 and a missing
// one as 0, so that a shorter number that begins a longer one sorts first.
uint64_t stemOrderKey(const Fragment& f) {
  const uint64_t letter = f.family == IonFamily::kB ? 0 : f.family == IonFamily::kPrecursor ? 1 : 2;
  char digits[8];
  const int n = f.family == IonFamily::kPrecursor
                    ? 0
                    : static_cast<int>(std::to_chars(digits, digits + sizeof digits, f.number).ptr - digits);
  static constexpr uint64_t kPowersOf11[] = {1, 11, 121, 1331, 14641, 161051, 1771561};
  uint64_t key = letter;
  for (int i = 0; i < n; ++i) key = key * 11 + static_cast<uint64_t>(digits[i] - '0' + 1);
  return key * kPowersOf11[6 - n];  // the missing digits, up to six
}

PlainCode codeOf(IonFamily family) {
  switch (family) {
    case IonFamily::kB: return PlainCode::kB;
    case IonFamily::kA: return PlainCode::kA;
    case IonFamily::kY: return PlainCode::kY;
    case IonFamily::kImmonium: return PlainCode::kImmonium;
    default: return PlainCode::kPrecursor;
  }
}

struct Builder : FragmentBuilder<Builder> {
  PlainIons& ions;

  Builder(SpectrumRecord& record, const LoadedTables& t, PlainIons& plain)
      : FragmentBuilder(record, t, plain.mods), ions(plain) {}

  const Composition* modComposition(std::string_view name) const { return chem.mod(name); }
  uint32_t fragment(IonFamily family, std::string_view name, int number, const Composition& formula, double mass) {
    return addFragment(ions, family, number, name, formula, mass);
  }
  void ion(uint32_t f, IonFamily family, double mz, int z) {
    enter(codeOf(family), mz, IonKind{{family, LossKind::kNone, 0, 0, 0}, static_cast<int16_t>(z), f});
  }

  void enter(PlainCode code, double mz, IonKind kind) { ions.code(code).push_back({mz, kind}); }

  // The b, p and y fragments in name order, each with its highest charge.
  void parents(std::vector<int>& max_charge) {
    // Sorted by a key in the order of the stems' texts ("b1" < "b10" < "b2" < "p" < "y1"),
    // the fragment's place in its low bits; no two parents share a stem.
    std::vector<uint64_t>& keys = ions.parent_keys;
    keys.clear();
    for (uint32_t i = 0; i < ions.fragments.size(); ++i) {
      const Fragment& f = ions.fragments[i];
      if (f.family == IonFamily::kB || f.family == IonFamily::kY || f.family == IonFamily::kPrecursor)
        keys.push_back(stemOrderKey(f) << 32 | i);
    }
    std::sort(keys.begin(), keys.end());
    ions.parents.resize(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) ions.parents[k] = static_cast<uint32_t>(keys[k]);
    // Charges of a fragment run from 1 without a gap; the highest is its last entry.
    max_charge.assign(ions.fragments.size(), 0);
    for (PlainCode c : {PlainCode::kPrecursor, PlainCode::kB, PlainCode::kY})
      for (const TheoreticalIon& ion : ions.code(c))
        max_charge[ion.kind.fragment] = std::max<int>(max_charge[ion.kind.fragment], ion.kind.charge);
    // What both loss tables read of every parent, made once: its m/z at each of its charges
    // and whether it holds no negative count.
    int stride = 1;
    for (uint32_t p : ions.parents) stride = std::max(stride, max_charge[p] + 1);
    ions.parent_stride = stride;
    ions.parent_mz.resize(ions.parents.size() * static_cast<size_t>(stride));
    ions.parent_non_negative.resize(ions.parents.size());
    for (size_t q = 0; q < ions.parents.size(); ++q) {
      const Fragment& f = ions.fragments[ions.parents[q]];
      double* mz = &ions.parent_mz[q * static_cast<size_t>(stride)];
      for (int z = 1; z <= max_charge[ions.parents[q]]; ++z) mz[z] = parentMz(f, z);
      ions.parent_non_negative[q] = !f.formula.hasNegative();
    }
  }

  double parentMz(const Fragment& f, int z) const { return fragmentMz(f.mass, z); }

  void tableLosses(const std::vector<LossRow>& rows, LossKind kind, PlainCode code,
                   const std::vector<int>& max_charge) {
    // The quotients of a loss by the charges, and the parent's m/z at each charge, are the same
    // for every parent and every loss: made once.
    const int top = r.abs_charge;
    std::vector<double>& loss_by_z = ions.loss_by_charge;
    loss_by_z.assign(rows.size() * static_cast<size_t>(top + 1), 0.0);
    for (size_t row = 0; row < rows.size(); ++row)
      for (int z = 1; z <= top; ++z) loss_by_z[row * static_cast<size_t>(top + 1) + static_cast<size_t>(z)] = rows[row].mass / z;
    // Room for every ion first (one per parent, row and charge at most), written in place, the
    // rest cut off at the end.
    std::vector<TheoreticalIon>& out = ions.code(code);
    size_t bound = 0;
    for (uint32_t p : ions.parents) bound += static_cast<size_t>(std::max(max_charge[p], 0));
    const size_t start = out.size();
    out.resize(start + bound * rows.size());
    TheoreticalIon* next = out.data() + start;
    // The most any row takes of each atom it removes, and of hydrogen: a parent holding that
    // much keeps every count under every row.
    std::array<int64_t, kMaxSymbols> most_taken{};
    uint64_t taken = 0;
    int64_t least_hydrogen = 0;
    for (const LossRow& loss : rows) {
      for (int i : loss.removes)
        if (i != chem.hydrogen) {
          const auto at = static_cast<size_t>(i);
          most_taken[at] = std::max<int64_t>(most_taken[at], -int64_t{loss.formula.counts[at]});
          taken |= uint64_t{1} << i;
        }
      if (chem.hydrogen >= 0)
        least_hydrogen = std::min<int64_t>(least_hydrogen, loss.formula.counts[static_cast<size_t>(chem.hydrogen)]);
    }
    for (size_t q = 0; q < ions.parents.size(); ++q) {
      const uint32_t p = ions.parents[q];
      const Fragment& f = ions.fragments[p];
      const int top_z = max_charge[p];
      const bool non_negative = ions.parent_non_negative[q] != 0;
      const double* parent_mz = &ions.parent_mz[q * static_cast<size_t>(ions.parent_stride)];
      // The charge that holds the fewest hydrogens: the charge hydrogens only add (subtract in
      // negative mode) with the charge, so when it keeps every count, every charge does.
      const int fewest_h = chargeH(negative ? top_z : 1);
      bool keeps_all = non_negative && top_z >= 1 &&
                       (chem.hydrogen < 0 ||
                        f.formula.counts[static_cast<size_t>(chem.hydrogen)] + least_hydrogen + fewest_h >= 0);
      for (uint64_t m = taken; keeps_all && m != 0; m &= m - 1) {
        const auto at = static_cast<size_t>(std::countr_zero(m));
        keeps_all = f.formula.counts[at] >= most_taken[at];
      }
      for (uint16_t row = 0; row < rows.size(); ++row) {
        const double* by_z = &loss_by_z[row * static_cast<size_t>(top + 1)];
        const auto put = [&](int z) {
          *next++ = {by_z[z] + parent_mz[z],
                     IonKind{{f.family, kind, 0, 0, row}, static_cast<int16_t>(z), p}};
        };
        if (keeps_all) {
          for (int z = 1; z <= top_z; ++z) put(z);
          continue;
        }
        const SumSign sign = lossSign(f.formula, non_negative, rows[row], 1, chem.hydrogen);
        if (top_z >= 1 && !sign.negativeWith(fewest_h)) {
          for (int z = 1; z <= top_z; ++z) put(z);
          continue;
        }
        for (int z = 1; z <= top_z; ++z)
          if (!sign.negativeWith(chargeH(z))) put(z);
      }
    }
    out.resize(static_cast<size_t>(next - out.data()));
  }

  // Ions that lost the modification group j = 1 .. n times (n: every site for the precursor up
  // to `repeat_max`, the sites inside the fragment for b and y ions); with `and_water` the same
  // again with one water lost too.
  void repeatedLosses(uint8_t key_index, int repeat_max, bool and_water) {
    siteLosses(key_index, repeat_max, false, ions.max_charge);
    if (and_water) siteLosses(key_index, repeat_max, true, ions.max_charge);
  }
  // With `water` the fragment also lost one water (oxidised methionine sheds CH3SOH, and the
  // ion readily loses water).
  void siteLosses(uint8_t key_index, int repeat_max, bool water, const std::vector<int>& max_charge) {
    const ModLossKey& key = chem.mod_losses[key_index];
    const TrackedSites* sites = mods.find(key.key);
    for (uint16_t row = 0; row < key.rows.size(); ++row) {
      const LossRow& loss = key.rows[row];
      for (uint32_t p : ions.parents) {
        const Fragment& f = ions.fragments[p];
        const int n = f.family == IonFamily::kPrecursor ? repeat_max
                      : sites                          ? sites->within(f.family == IonFamily::kY, f.number)
                                                       : 0;
        if (n <= 0) continue;
        const Composition base = water ? f.formula + chem.minus_water : f.formula;
        for (int z = 1; z <= max_charge[p]; ++z) {
          const double mz = parentMz(f, z);
          for (int j = 1; j <= n; ++j) {
            // A parent lacking the atoms of the loss makes no ion.
            if (SumSign(base, loss.formula, j, chem.hydrogen).negativeWith(chargeH(z))) continue;
            enter(PlainCode::kSingleLoss,
                  water ? mz + (j * loss.mass - chem.water_mass) / z : mz + j * loss.mass / z,
                  IonKind{{f.family, water ? LossKind::kModAndWater : LossKind::kMod, key_index,
                           static_cast<uint8_t>(j), row},
                          static_cast<int16_t>(z), p});
          }
        }
      }
    }
  }

  // Precursors that lost one isobaric label group.
  void labelLosses(uint8_t key_index) {
    const std::vector<int>& max_charge = ions.max_charge;
    const ModLossKey& key = chem.mod_losses[key_index];
    for (uint16_t row = 0; row < key.rows.size(); ++row) {
      const LossRow& loss = key.rows[row];
      for (uint32_t p : ions.parents) {
        const Fragment& f = ions.fragments[p];
        if (f.family != IonFamily::kPrecursor) continue;
        const SumSign sign = lossSign(f.formula, !f.formula.hasNegative(), loss, 1, chem.hydrogen);
        for (int z = 1; z <= max_charge[p]; ++z) {
          if (sign.negativeWith(chargeH(z))) continue;
          enter(PlainCode::kSingleLoss, parentMz(f, z) + loss.mass / z,
                IonKind{{f.family, LossKind::kLabelGroup, key_index, 1, row}, static_cast<int16_t>(z), p});
        }
      }
    }
  }
};

}  // namespace

void PlainIons::appendName(std::string& out, const IonKind& kind) const {
  out += stem(fragments[kind.fragment]);
  appendLossText(out, *chemistry, kind);
}

uint8_t PlainIons::lossFlags(const IonKind& kind) const {
  const LossRow* row = lossRow(*chemistry, kind);
  if (!row) return 0;
  if (!isModificationLoss(kind.loss)) return row->flags;
  const uint8_t flags = kind.repeat >= 2 ? row->repeated_flags : row->flags;
  return kind.loss == LossKind::kModAndWater ? static_cast<uint8_t>(flags | kWaterText) : flags;
}

Composition PlainIons::formula(const IonKind& kind, int z) const {
  const Fragment& f = fragments[kind.fragment];
  Composition c = f.formula;
  if (f.family != IonFamily::kImmonium && f.family != IonFamily::kInternal)
    c.add(chemistry->hydrogen, negative ? -z : z);
  addLossFormula(c, *chemistry, kind);
  return c;
}

void buildPlainIons(SpectrumRecord& r, const AnnotatorContext& ctx, PlainIons& ions) {
  ions.reset(ctx.tables().chemistry);
  ions.record_charge = r.charge;
  ions.abs_charge = r.abs_charge;
  ions.negative = r.charge_sign == '-';
  Builder b(r, ctx.tables(), ions);
  b.residues(ions.residue, ions.residue_mass);
  b.backbone(ions.residue);
  b.precursor(ions.residue);
  b.immonium();
  std::vector<int>& max_charge = ions.max_charge;
  b.parents(max_charge);
  b.tableLosses(ctx.tables().chemistry.single_losses, LossKind::kSingle, PlainCode::kSingleLoss, max_charge);
  b.tableLosses(ctx.tables().chemistry.double_losses, LossKind::kDouble, PlainCode::kDoubleLoss, max_charge);
  b.modLosses();
  ions.theo_precursor_mz = r.theo_precursor_mz;
}

void addPlainInternalFragments(const SpectrumRecord& r, const AnnotatorContext& ctx, PlainIons& ions) {
  const int length = r.length;
  // Tryptic peptides end in K or R; their short internal pieces near the C-terminus are
  // frequent enough to annotate.
  const bool tryptic = length > 0 && (r.sequence.back() == 'K' || r.sequence.back() == 'R');
  if (length < 4) return;
  const double s = r.charge_sign == '-' ? -1.0 : 1.0;
  const Chemistry& chem = ctx.tables().chemistry;
  const std::string_view marked = ions.mods.marked;

  // Never the first or the last residue: i = 1 .. L-3 and j = i+1 .. L-2 (0-based). A piece is
  // entered at its first place only; the candidates are collected, then the first of every name
  // kept.
  std::vector<InternalPiece>& pieces = ions.pieces;
  pieces.clear();
  // A piece is admitted by its content when it begins with proline or precedes one, a piece of
  // two also when it holds glutamate or two basic residues; a piece of two near the C-terminus
  // of a tryptic peptide by its position.
  const std::string_view sequence = r.sequence;
  for (int i = 1; i <= length - 3; ++i) {
    const auto at = static_cast<size_t>(i);
    const bool proline_led = marked[at] == 'P';
    const bool by_content = proline_led || sequence[at + 2] == 'P' || marked[at] == 'E' || marked[at + 1] == 'E' ||
                            (isBasicResidue(sequence[at]) && isBasicResidue(sequence[at + 1]));
    const bool by_position = !by_content && tryptic && length - i <= 6;
    if (by_content || by_position) pieces.push_back({i, i + 1, by_position});
    for (int j = i + 2; j <= length - 2; ++j)
      if (proline_led || sequence[static_cast<size_t>(j + 1)] == 'P') pieces.push_back({i, j, false});
  }
  auto name = [&](uint32_t k) {
    return marked.substr(static_cast<size_t>(pieces[k].i), static_cast<size_t>(pieces[k].j - pieces[k].i + 1));
  };
  // Equal names brought together by any order that keeps them apart from the others: by
  // length, the first eight letters as one word, the rest as text; each name's first piece
  // then leads its run.
  std::vector<PieceKey>& keys = ions.piece_keys;
  keys.clear();
  for (uint32_t k = 0; k < pieces.size(); ++k) {
    const std::string_view text = name(k);
    uint64_t head = 0;
    std::memcpy(&head, text.data(), std::min<size_t>(text.size(), sizeof head));
    keys.push_back({head, static_cast<uint32_t>(text.size()), k});
  }
  const auto same_tail = [&](const PieceKey& a, const PieceKey& b) {
    return a.size <= sizeof(uint64_t) || name(a.piece).substr(sizeof(uint64_t)) == name(b.piece).substr(sizeof(uint64_t));
  };
  std::sort(keys.begin(), keys.end(), [&](const PieceKey& a, const PieceKey& b) {
    if (a.size != b.size) return a.size < b.size;
    if (a.head != b.head) return a.head < b.head;
    if (a.size > sizeof(uint64_t))
      if (const int c = name(a.piece).substr(sizeof(uint64_t)).compare(name(b.piece).substr(sizeof(uint64_t))); c != 0)
        return c < 0;
    return a.piece < b.piece;
  });
  std::vector<char>& first = ions.first_piece;
  first.assign(pieces.size(), 0);
  for (size_t t = 0; t < keys.size(); ++t) {
    const PieceKey& k = keys[t];
    if (t == 0 || k.size != keys[t - 1].size || k.head != keys[t - 1].head || !same_tail(k, keys[t - 1]))
      first[k.piece] = 1;
  }

  std::string stem;
  // The pieces of one first residue come by growing last residue: each extends the sums of the
  // one before (adding the same residues in the same order), a new first residue starts anew.
  Composition formula;
  double mass = 0.0;
  int sum_i = -1, sum_j = -1;
  for (uint32_t k = 0; k < pieces.size(); ++k) {
    if (!first[k]) continue;
    const InternalPiece& piece = pieces[k];
    if (piece.i != sum_i || piece.j < sum_j) {
      formula = Composition{};
      formula.add(chem.hydrogen, r.charge_sign == '-' ? -1 : 1);
      mass = s * ctx.hydrogen_mass;
      sum_i = piece.i;
      sum_j = piece.i - 1;
    }
    for (int j = sum_j + 1; j <= piece.j; ++j) {
      formula += ions.residue[static_cast<size_t>(j)];
      mass += ions.residue_mass[static_cast<size_t>(j)];
    }
    sum_j = piece.j;
    auto enter = [&](std::string_view text, const Composition& f, double mz) {
      const uint32_t fragment = addFragment(ions, IonFamily::kInternal, 0, text, f, 0.0);
      ions.code(PlainCode::kInternal).push_back({mz, IonKind{{IonFamily::kInternal, LossKind::kNone, 0, 0, 0}, 1, fragment}});
      return fragment;
    };
    const std::string_view text = name(k);
    const uint32_t base = enter(text, formula, mass - r.electron_mass_signed);
    if (piece.by_position) ions.fragments[base].y_number = length - piece.i;
    // Proline-led pieces also show as their a-type ion (less CO), pieces ending in S or T as
    // their water loss.
    if (text[0] == 'P') {
      stem.assign(text);
      stem += "-CO";
      enter(stem, formula + chem.minus_co, (mass - ctx.co_mass) - r.electron_mass_signed);
    }
    if (text.back() == 'S' || text.back() == 'T') {
      stem.assign(text);
      stem += "-H2O";
      enter(stem, formula + chem.minus_water, (mass - ctx.water_mass) - r.electron_mass_signed);
    }
  }
}

int compareNames(PlainIons& ions, const IonKind& a, const IonKind& b) {
  std::string& a_name = ions.name_scratch[0];
  std::string& b_name = ions.name_scratch[1];
  a_name.clear();
  b_name.clear();
  ions.appendName(a_name, a);
  ions.appendName(b_name, b);
  return a_name.compare(b_name);
}

}  // namespace velmora
