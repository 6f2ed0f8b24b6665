#pragma once
// The annotated library in the mzSpecLib 1.0 text format, written beside the MSP output: a
// library header, and per record a <Spectrum=N> block with its name, precursor, peak count and
// statistics, an <Analyte> with the peptide in ProForma 2.0, and <Peaks> with every peak's mzPAF
// annotation.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

struct AnnotatorContext;
struct GlycoScratch;
struct PlainScratch;
struct SpectrumRecord;

// The library header: format version and the library's name.
void appendMzSpecLibHeader(std::string& out, std::string_view library_name);
// The record's block; the labels come from the scratch of the path that annotated it.
void appendMzSpecLibRecord(std::string& out, const SpectrumRecord& r, AnnotatorContext& ctx,
                           int64_t key, const PlainScratch* plain, const GlycoScratch* glyco);
// The block without its first line, which holds the key: the key is the record's place among
// those written, known only when it is written.
void appendMzSpecLibBody(std::string& out, const SpectrumRecord& r, AnnotatorContext& ctx,
                         const PlainScratch* plain, const GlycoScratch* glyco);
// The record's peptide in ProForma 2.0 with its charge: "PEPM[Oxidation]K/2",
// "N[Glycan:HexNAc4Hex5Fuc1]ST/3".
std::string proformaIon(const SpectrumRecord& r, const AnnotatorContext& ctx,
                        const PlainScratch* plain, const GlycoScratch* glyco);

// The blocks of a run's mzSpecLib file: the header before the first, then each record's block
// under its key, its place among the records written. Made here, written by the run with the
// records' other outputs.
class MzSpecLibBlocks {
 public:
  explicit MzSpecLibBlocks(std::string_view path);
  // Appends to `text` the block of the next record (its body made by appendMzSpecLibBody),
  // the header first when no block came before.
  void add(std::string_view body, std::string& text);
  // The header alone: the file of a run that wrote no record.
  void addHeader(std::string& text) const { appendMzSpecLibHeader(text, name_); }
  // The blocks given so far; back to an earlier count when what was added is not kept.
  int64_t count() const { return count_; }
  void cutTo(int64_t count) { count_ = count; }

 private:
  std::string name_;
  int64_t count_ = 0;
};

}  // namespace velmora
