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
                        const PlainScratch* plain);

// The mzSpecLib file of a run; nothing is opened without a path.
class MzSpecLibOutput {
 public:
  MzSpecLibOutput() = default;
  MzSpecLibOutput(const MzSpecLibOutput&) = delete;
  MzSpecLibOutput& operator=(const MzSpecLibOutput&) = delete;
  ~MzSpecLibOutput();

  // False when the file cannot be created.
  bool open(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }
  // Writes a record's block made by appendMzSpecLibBody under the next key; 0 (with a message
  // in the log) when it cannot be written.
  int write(std::string_view body, AnnotatorContext& ctx);
  int close(AnnotatorContext& ctx);

 private:
  bool put(const std::string& text);
  int fd_ = -1;
  int64_t records_ = 0;
  std::string path_;
  std::string buffer_;
};

}  // namespace velmora
