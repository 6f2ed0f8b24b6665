#pragma once
// The record's peptide with its modifications in the two notations the outputs need: ProForma
// 2.0 for the mzSpecLib analyte, and the modified sequence of the assay library. Both take their
// names from one choice per modification (notateModification): the Unimod entry, else the
// composition; a glycan as its monosaccharides (ProForma) or its mass on its site.

#include <string>

namespace velmora {

struct AnnotatorContext;
struct GlycoScratch;
struct PlainScratch;
struct SpectrumRecord;

struct AnalyteNotation {
  std::string proforma;  // "[Acetyl]-PEPM[Oxidation]K", "N[Glycan:HexNAc4Hex5Fuc1]ST"
  std::string modified;  // "(UniMod:1)PEPM(UniMod:35)K", "N[+1216.4229]ST"
};

// The modifications come from the items of the path that read the record, `plain` or else
// `glyco`.
AnalyteNotation notateAnalyte(const SpectrumRecord& r, const AnnotatorContext& ctx,
                              const PlainScratch* plain, const GlycoScratch* glyco);

// Whether a formula symbol is a chemical element (not a label pseudo-element such as Zz).
bool isChemicalElement(std::string_view symbol);

}  // namespace velmora
