#pragma once
// The glycopeptide tables as compositions, parsed once when the dictionaries load: the glycan
// units, the cross-ring and HexNAc groups, the ring-fragment losses of oxonium ions, the
// formula-named diagnostic ions and the Y-ion names of the core sub-compositions.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chemistry/chemistry.h"
#include "chemistry/composition.h"

namespace velmora {

struct LoadedTables;

struct GlycanUnit {
  std::string code;
  Composition formula;
  // The symbols of its formula text in byte order with their counts, as a glycan's formula text
  // sums them.
  std::vector<std::pair<std::string, int>> symbols;
};

struct NamedComposition {
  std::string name;
  Composition formula;
  double mass = 0.0;
  uint8_t flags = 0;  // of "-" and the name, as a loss label writes it
};

struct GlycoChemistry {
  std::vector<GlycanUnit> units;  // in their fixed order (HexNAc, hexose, fucose ...)
  // The loaded modification rows whose formula is a glycan's placeholder ("G:..."), in name
  // order: the records tell them with their own rows that kept one.
  std::vector<std::pair<std::string, std::string>> placeholder_rows;
  Composition cross_ring;         // C4H6NO, the part of the innermost HexNAc left on
  std::vector<NamedComposition> hexnac_ring_losses;  // oxonium {G}
  std::vector<NamedComposition> sialic_ring_losses;  // oxonium {S}
  std::vector<NamedComposition> diagnostic_ions;     // named by their formulas, charge included
  std::vector<std::pair<std::string, std::string>> y_labels;  // core composition -> Y name
  std::vector<uint8_t> single_flags, double_flags;  // by row of the chemistry's loss tables
  std::vector<bool> double_made;                    // -2NH3 is not made for glycopeptides
  int single_water = -1, single_ammonia = -1;       // rows "-H2O" and "-NH3"
};

void buildGlycoChemistry(LoadedTables& tables, GlycoChemistry& g);

}  // namespace velmora
