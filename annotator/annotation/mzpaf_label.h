#pragma once
// The labels of an annotated record in the mzPAF 1.0.1 peak annotation notation. Every label is
// mapped from its typed match record: the ion's family and fragment number give the ion type
// (b5, y3, p, IY, m3:6, r[HexNAc]), and whatever the engine's ion holds beyond that type's
// standard composition (a neutral loss, a glycan part lost or kept) is written as losses and
// gains, so that a reader computes the ion's m/z from the annotation and the analyte alone.
// An ion the notation has no type for is written as its formula, f{...}. The deviation is
// observed minus the m/z so computed.

#include <cstddef>
#include <string>
#include <string_view>

#include "chemistry/composition.h"

namespace velmora {

struct GlycoScratch;
struct PeakLabel;
struct PlainIons;
struct PlainScratch;
struct SymbolRegistry;
struct GlycoLabel;
struct AnnotatorContext;

// What the mapping needs besides the labels: element masses and the deviation's unit.
struct MzpafSettings {
  const SymbolRegistry* symbols = nullptr;
  double electron_mass = 0.0;
  bool ppm = true;
};

MzpafSettings mzpafSettings(const AnnotatorContext& ctx);

// One label as mzPAF without its deviation, and its theoretical m/z. Empty when the label has
// no mzPAF form.
struct MzpafIon {
  std::string text;
  double mz = 0.0;
};

MzpafIon plainMzpaf(const PlainIons& ions, const PeakLabel& label, const MzpafSettings& s);
MzpafIon glycoMzpaf(const GlycoScratch& scratch, const GlycoLabel& label, const MzpafSettings& s);

// The formula part of a loss or gain: the standard's conventional writing of a common loss
// ("H2O", "NH3", "CH4OS", "H3PO4"), else C, H, then the other symbols in order.
std::string mzpafFormula(const Composition& c, const SymbolRegistry& symbols);
// A difference of compositions as mzPAF losses and gains in alphanumeric order ("-H2O",
// "-2H2O", "-H2O-NH3", "+CO-H2O").
void appendMzpafDelta(std::string& out, const Composition& delta, const SymbolRegistry& symbols);

// "/1.2ppm" (one decimal) or, in Da, "/0.0123": observed less theoretical m/z.
void appendMzpafDeviation(std::string& out, double observed, double theoretical, bool ppm);

// The mzPAF annotation of one peak: its labels comma-separated in the engine's order (most
// likely first), each with its deviation; "?" when it has none.
void appendMzpafPeak(std::string& out, const PlainScratch& s, size_t peak, double observed_mz,
                     const MzpafSettings& settings);
void appendMzpafPeak(std::string& out, const GlycoScratch& s, size_t peak, double observed_mz,
                     const MzpafSettings& settings);

}  // namespace velmora
