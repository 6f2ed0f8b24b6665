// Every file a Trascon run reads and writes, with those of the Velmora run that "annotation"
// starts, compared before anything is opened: no file the run writes may be one it reads or
// another one it writes.
#pragma once

#include <string>

#include "converter_job.h"

namespace trascon {

// "the result table psm.tsv and the report psm.tsv are one file" for the first two files of the
// run that are one (by text, by another spelling, or on disk through a link or a second name);
// empty when there are none. The spectrum files are every file of the spectra folder whose name
// ends as one of the engine may, since which raw files the table names is known only once it
// has been read.
std::string runFileClash(const ConverterJob& job);

}  // namespace trascon
