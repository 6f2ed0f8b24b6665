#pragma once
// The identity of a theoretical ion, classified once when the ion is made: its family, what it
// lost, and on the plain path its fragment and charge. The name text ("b5-H2O", "p-2H3PO4", "IKA",
// "PEP-CO") is written only where a label needs it, from these fields.

#include <cstdint>

namespace velmora {

// The families of both paths: the plain ones, and the glycopeptide path's b' and y' (peptide
// fragments that kept the glycan's first HexNAc), Y ions (the peptide with part of its glycan),
// oxonium and diagnostic ions.
enum class IonFamily : uint8_t {
  kPrecursor, kB, kA, kY, kImmonium, kInternal, kBPrime, kYPrime, kYIon, kOxonium, kDiagnostic
};

// The plain path's ion-type codes: the order in which the matcher visits the families.
enum class PlainCode : uint8_t {
  kPrecursor, kY, kB, kImmonium, kSingleLoss, kA, kDoubleLoss, kInternal, kCount
};

// What a parent ion lost, on both paths.
enum class LossKind : uint8_t {
  kNone,         // nothing: a fragment itself (a glycopeptide name's stem)
  kSingle,       // a row of the single-loss table
  kDouble,       // a row of the double-loss table
  kMod,          // a modification's own loss, taken `repeat` times
  kModAndWater,  // the same, and one water (oxidised methionine)
  kLabelGroup,   // one isobaric label group (the precursor; glycopeptide Y ions one after another)
};

// What an ion is beyond the fragment it is made of: its family and what it lost. The plain
// path keeps one per ion (IonKind), the glycopeptide path one per name (GlycoName), where the
// loss is taken from the parent name.
struct IonIdentity {
  IonFamily family = IonFamily::kPrecursor;
  LossKind loss = LossKind::kNone;
  uint8_t key = 0;     // a modification's loss: its index among the chemistry's loss keys
  uint8_t repeat = 0;  // times the modification's loss is taken
  uint16_t row = 0;    // row of the loss table (or of the modification's rows)
};

struct IonKind : IonIdentity {
  int16_t charge = 1;
  uint32_t fragment = 0;  // the record's fragment this ion is made of
};
// The matchers copy kinds into every match and label: kept as small as the fields.
static_assert(sizeof(IonKind) == 12);

// A plain ion; its place in its code's list is the order it was entered in.
struct TheoreticalIon {
  double mz = 0.0;
  IonKind kind;
};

}  // namespace velmora
