#include "ions/observed_register.h"

#include "chemistry/glyco_chemistry.h"
#include "ions/glyco_ions.h"
#include "ions/plain_ions.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

// The three tables of one fragment series: the ion itself, its water loss, its ammonia loss.
struct SeriesTables {
  Series own, water, ammonia;
  bool c_terminal;  // y and y' fragments count their residues from the C-terminus
  int own_code;     // the code under which the series' own ions are matched
};

bool seriesOf(IonFamily f, SeriesTables& t) {
  switch (f) {
    case IonFamily::kB:
      t = {Series::kB, Series::kBH2O, Series::kBNH3, false, glyco_code::kBackbone};
      return true;
    case IonFamily::kBPrime:
      t = {Series::kBp, Series::kBpH2O, Series::kBpNH3, false, glyco_code::kPrimed};
      return true;
    case IonFamily::kA:
      t = {Series::kA, Series::kAH2O, Series::kANH3, false, glyco_code::kA};
      return true;
    case IonFamily::kY:
      t = {Series::kY, Series::kYH2O, Series::kYNH3, true, glyco_code::kBackbone};
      return true;
    case IonFamily::kYPrime:
      t = {Series::kYp, Series::kYpH2O, Series::kYpNH3, true, glyco_code::kPrimed};
      return true;
    default:
      return false;
  }
}

bool isSerThr(char c) { return c == 'S' || c == 'T'; }

// Serine and threonine readily lose a second water: at the fragment's first residue or at
// the peptide's C-terminus for y fragments, at the N-terminus or the fragment's last residue
// for b and a fragments.
bool serThrCondition(const SpectrumRecord& r, bool c_terminal, int n) {
  auto residue = [&](int i) {
    return i >= 1 && i <= r.length ? r.sequence[static_cast<size_t>(i - 1)] : '\0';
  };
  if (c_terminal) return isSerThr(residue(r.length - n + 1)) || isSerThr(residue(r.length));
  return isSerThr(residue(1)) || isSerThr(residue(n));
}

bool seen(const GlycoIons& g, int32_t name) {
  return name >= 0 && g.names[static_cast<size_t>(name)].seen;
}

// Losses of Y and oxonium ions need the ion they come from: a water or ammonia loss its
// parent, a second water the first, water with ammonia either single loss. Sialic acid
// oxonium ions are mostly seen dehydrated; HexNAc loses two waters from its plain ion.
bool acceptGlycanLoss(const GlycoIons& g, const GlycoName& n) {
  if (n.parent < 0) return true;
  const bool water = n.flags & kWaterText, ammonia = n.flags & kAmmoniaText;
  const GlycoName& base = g.names[static_cast<size_t>(n.parent)];
  const bool oxonium = n.family == IonFamily::kOxonium;
  if (water && ammonia) return seen(g, base.ammonia_loss) || seen(g, base.water_loss);
  if (n.flags & kTwoWaterText) {
    if (oxonium && g.parts[n.part].hexnac_only) return seen(g, n.parent);
    return seen(g, base.water_loss);
  }
  if (water)
    return (oxonium && n.variant == kOneWater && g.parts[n.part].sialic_only) || seen(g, n.parent);
  if (ammonia) return seen(g, n.parent);
  return true;
}

}  // namespace

void resetObservedIons(ObservedIons& seen, const SpectrumRecord& r) {
  seen.precursor_water_loss_seen = 0;
  seen.precursor_ammonia_loss_seen = 0;
  seen.flags.reset(r.abs_charge, r.length);
}

bool acceptGlycoIon(const ObservedIons& seen, const SpectrumRecord& r, const GlycoIons& g, const GlycoIon& ion) {
  const GlycoName& n = g.names[ion.name];
  if (n.family == IonFamily::kYIon || n.family == IonFamily::kOxonium) return acceptGlycanLoss(g, n);
  const bool water = n.flags & kWaterText, ammonia = n.flags & kAmmoniaText;
  if (n.family == IonFamily::kPrecursor) {
    if (water && ammonia) return seen.precursor_water_loss_seen || seen.precursor_ammonia_loss_seen;
    if (n.flags & kTwoWaterText) return seen.precursor_water_loss_seen != 0;
    return true;
  }
  SeriesTables t;
  if (!seriesOf(n.family, t)) return true;
  const int z = ion.charge, k = n.number;
  const ObservedIonRegister& flags = seen.flags;
  if (water && ammonia) return flags.get(t.water, z, k) != 0 || flags.get(t.ammonia, z, k) != 0;
  if (!water && !ammonia) {
    if (!(n.flags & kTwoWaterText)) return true;
    return flags.get(t.water, z, k) != 0 && serThrCondition(r, t.c_terminal, k);
  }
  // One water or one ammonia loss (or water with CO): the ion itself must have been seen.
  return flags.get(t.own, z, k) != 0;
}

void recordGlycoIon(ObservedIons& seen, GlycoIons& g, const GlycoIon& ion, int code, int64_t intensity) {
  GlycoName& n = g.names[ion.name];
  if (n.family == IonFamily::kYIon || n.family == IonFamily::kOxonium) {
    n.seen = true;
    return;
  }
  if (n.family == IonFamily::kPrecursor) {
    if (n.precursor_water)
      seen.precursor_water_loss_seen = 1;
    else if (n.precursor_ammonia)
      seen.precursor_ammonia_loss_seen = 1;
    return;
  }
  SeriesTables t;
  if (!seriesOf(n.family, t)) return;
  const int z = ion.charge, k = n.number;
  if (code == t.own_code)
    seen.flags.set(t.own, z, k, t.own == Series::kY ? intensity : 1);
  else if (n.flags & kWaterText)
    seen.flags.set(t.water, z, k, 1);
  else if (n.flags & kAmmoniaText)
    seen.flags.set(t.ammonia, z, k, 1);
}

void recordPlainIon(ObservedIons& seen, const PlainIons& ions, const TheoreticalIon& ion, PlainCode code,
                    int64_t intensity) {
  const uint8_t loss = ions.lossFlags(ion.kind);
  const int z = ion.kind.charge;
  const int k = ions.fragments[ion.kind.fragment].number;
  switch (ion.kind.family) {
    case IonFamily::kPrecursor:
      if (loss & kLeadingWaterText)
        seen.precursor_water_loss_seen = 1;
      else if (loss & kLeadingAmmoniaText)
        seen.precursor_ammonia_loss_seen = 1;
      break;
    case IonFamily::kB:
      if (code == PlainCode::kB)
        seen.flags.set(Series::kB, z, k, 1);
      else if (loss & kWaterText)
        seen.flags.set(Series::kBH2O, z, k, 1);
      else if (loss & kAmmoniaText)
        seen.flags.set(Series::kBNH3, z, k, 1);
      break;
    case IonFamily::kY:
      if (code == PlainCode::kY)
        seen.flags.set(Series::kY, z, k, intensity);
      else if (loss & kWaterText)
        seen.flags.set(Series::kYH2O, z, k, 1);
      else if (loss & kAmmoniaText)
        seen.flags.set(Series::kYNH3, z, k, 1);
      break;
    default:
      break;
  }
}

bool acceptPlainDoubleLoss(const ObservedIons& seen, const SpectrumRecord& r, const PlainIons& ions,
                           const TheoreticalIon& ion) {
  const uint8_t loss = ions.lossFlags(ion.kind);
  const IonFamily family = ion.kind.family;
  if (family == IonFamily::kPrecursor) {
    if (loss & kTwoAmmoniaText) return seen.precursor_ammonia_loss_seen == 1;
    if (loss & kWaterAmmoniaText)
      return seen.precursor_ammonia_loss_seen == 1 || seen.precursor_water_loss_seen == 1;
    if (loss & kTwoWaterText) return seen.precursor_water_loss_seen == 1;
    return false;
  }
  if (family != IonFamily::kB && family != IonFamily::kY) return false;
  const bool y = family == IonFamily::kY;
  const Series water = y ? Series::kYH2O : Series::kBH2O;
  const Series ammonia = y ? Series::kYNH3 : Series::kBNH3;
  const int z = ion.kind.charge;
  const int k = ions.fragments[ion.kind.fragment].number;
  const ObservedIonRegister& f = seen.flags;
  if (loss & kTwoAmmoniaText) return f.get(ammonia, z, k) == 1;
  if (loss & kWaterAmmoniaText) return f.get(ammonia, z, k) == 1 || f.get(water, z, k) == 1;
  if (loss & kTwoWaterText) return f.get(water, z, k) == 1 && serThrCondition(r, y, k);
  if (y && (loss & kWaterCoText)) return f.get(Series::kY, z, k) != 0;
  return false;
}

}  // namespace velmora
