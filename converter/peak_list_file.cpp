#include "peak_list_file.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <mutex>
#include <string_view>

#include <boost/make_shared.hpp>
#include <pwiz/data/msdata/DefaultReaderList.hpp>
#include <pwiz/data/msdata/MSDataFile.hpp>

#include "text_fields.h"

namespace trascon {

namespace msd = pwiz::msdata;

struct PeakListFile::State {
  msd::ReaderList readers;
  std::unique_ptr<msd::MSDataFile> file;
  msd::SpectrumListPtr spectra;
  // The reader library's spectrum list reads through one stream: one read at a time.
  mutable std::mutex reading;
};

PeakListFile::PeakListFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
PeakListFile::~PeakListFile() = default;

std::unique_ptr<PeakListFile> PeakListFile::open(const std::string& path, std::string& error) {
  auto state = std::make_unique<State>();
  state->readers.push_back(boost::make_shared<msd::Reader_mzML>());
  state->readers.push_back(boost::make_shared<msd::Reader_mzXML>());
  try {
    state->file = std::make_unique<msd::MSDataFile>(path, &state->readers);
    state->spectra = state->file->run.spectrumListPtr;
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  if (!state->spectra) {
    error = "it holds no spectrum list";
    return nullptr;
  }
  // The constructor is private: make_unique cannot reach it.
  return std::unique_ptr<PeakListFile>(new PeakListFile(std::move(state)));
}

namespace {

// The number after "<key>=" in a native id such as "controllerType=0 controllerNumber=1 scan=42".
bool idNumber(std::string_view id, std::string_view key, long long& number) {
  std::size_t at = 0;
  while ((at = id.find(key, at)) != std::string_view::npos) {
    const bool starts_term = at == 0 || id[at - 1] == ' ';
    const std::size_t value = at + key.size();
    if (starts_term && value < id.size() && id[value] == '=' && value + 1 < id.size() && id[value + 1] >= '0' &&
        id[value + 1] <= '9') {
      number = leadingInteger(id.substr(value + 1));
      return true;
    }
    at = value;
  }
  return false;
}

std::string spectrumTitle(const msd::Spectrum& spectrum) {
  std::string title = spectrum.cvParam(pwiz::cv::MS_spectrum_title).value;
  if (title.empty()) title = spectrum.userParam("TITLE").value;
  return title;
}

}  // namespace

bool PeakListFile::scans(const std::string& raw_file, std::vector<PeakListEntry>& entries, std::string& error) const {
  const std::string prefix = raw_file + ".";
  const std::lock_guard lock(state_->reading);
  try {
    const std::size_t count = state_->spectra->size();
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& id = state_->spectra->spectrumIdentity(i).id;
      long long number = 0;
      if (idNumber(id, "scan", number) || idNumber(id, "spectrum", number)) {
        entries.push_back({number, i});
        continue;
      }
      // An index-only id (a file made from MGF spectra): the title names the scan, as in MGF.
      const msd::SpectrumPtr spectrum = state_->spectra->spectrum(i, false);
      const std::string title = spectrum ? spectrumTitle(*spectrum) : std::string();
      if (startsWith(title, prefix) && title.size() > prefix.size() && title[prefix.size()] >= '0' &&
          title[prefix.size()] <= '9')
        entries.push_back({leadingInteger(std::string_view(title).substr(prefix.size())), i});
      else if (idNumber(id, "index", number))
        entries.push_back({number + 1, i});
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

std::string shortestPeakText(double value) {
  char buffer[64];
  const float narrow = static_cast<float>(value);
  const bool is_float = std::isfinite(narrow) && static_cast<double>(narrow) == value;
  auto [end, ec] = is_float ? std::to_chars(buffer, buffer + sizeof buffer, narrow)
                            : std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

bool PeakListFile::read(std::size_t index, PeakListSpectrum& out, std::string& error) const {
  msd::SpectrumPtr spectrum;
  {
    const std::lock_guard lock(state_->reading);
    try {
      spectrum = state_->spectra->spectrum(index, true);
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
  if (!spectrum) {
    error = "no spectrum at index " + std::to_string(index);
    return false;
  }
  const msd::BinaryDataArrayPtr mz = spectrum->getMZArray();
  const msd::BinaryDataArrayPtr intensity = spectrum->getIntensityArray();
  if (!mz || !intensity || mz->data.size() != intensity->data.size()) {
    error = "its m/z and intensity arrays are missing or of different lengths";
    return false;
  }
  if (!spectrum->precursors.empty() && !spectrum->precursors.front().selectedIons.empty()) {
    const msd::SelectedIon& ion = spectrum->precursors.front().selectedIons.front();
    const msd::CVParam selected = ion.cvParam(pwiz::cv::MS_selected_ion_m_z);
    if (!selected.empty()) out.precursor_mz = selected.value;
    const msd::CVParam height = ion.cvParam(pwiz::cv::MS_peak_intensity);
    if (!height.empty()) out.precursor_intensity = height.value;
  }
  out.peak_text.reserve(mz->data.size() * 20);
  for (std::size_t i = 0; i < mz->data.size(); ++i) {
    const double m = mz->data[i], y = intensity->data[i];
    if (!std::isfinite(m) || !std::isfinite(y)) {
      ++out.dropped_peaks;
      continue;
    }
    out.peak_text += shortestPeakText(m);
    out.peak_text += '\t';
    out.peak_text += shortestPeakText(y);
    out.peak_text += '\n';
    ++out.peak_count;
  }
  return true;
}

}  // namespace trascon
