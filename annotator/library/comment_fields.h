#pragma once
// The key=value fields of a record's Comment line, and what the field's libraries mean by the
// keys that describe the spectrum: retention time, iRT, collision energy, instrument, protein,
// scan and source file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct CommentField {
  std::string_view key;
  std::string_view value;  // without the quotes of a quoted value
};

// The fields after "Comment: " (or "Comments: "), in line order; words without "=" are left out.
std::vector<CommentField> commentFields(std::string_view line);

enum class CommentKey {
  kOther,
  kPrecursor,         // Parent
  kModifications,     // Mods
  kIrt,               // iRT
  kRetentionTime,     // RT, RetentionTime
  kCollisionEnergy,   // Collision_energy, CE
  kNormalisedEnergy,  // NCE
  kHcdEnergy,         // HCD (beam-type dissociation at this energy)
  kInstrument,        // Inst, Instrument
  kProtein,           // Protein, Proteins
  kScan,              // Scan, scan
  kSourceFile,        // Source, Origfile, RawFile
};

// The kind of a key, its case ignored.
CommentKey commentKey(std::string_view key);

// A number at the start of `text` and the unit text behind it ("46eV": 46, "eV").
struct NumberText {
  enum class Kind { kNone, kFinite, kNotFinite } kind = Kind::kNone;
  double value = 0.0;
  std::string_view unit;
};
NumberText readNumber(std::string_view text);

// A retention time in seconds: a bare number is seconds (what MSFragger and pGlyco write),
// "min" or "m" behind it means minutes. Kind kNone also for an unknown unit.
NumberText retentionSeconds(std::string_view text);

// The proteins of a Protein(s) value: accessions separated by ";", each the text before its
// first blank (the rest is the protein's name).
struct ProteinText {
  std::string_view accession;
  std::string_view name;
};
std::vector<ProteinText> proteinsOf(std::string_view value);

// Library text put into another file with every control character (a tab, a line feed that
// would start a line of its own) as a blank.
void appendCleanText(std::string& out, std::string_view text);

// "! line 12: RT=inf is not a finite number; left out of <file>.\n"
std::string notFiniteWarning(int64_t line, const CommentField& field, const std::string& file);

}  // namespace velmora
