// Translation of search-engine modification and glycan names into the annotator's notation.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "converter_job.h"

namespace trascon {

int loadNameTables(ConverterJob& job);

// "(" site ",N,G:" codes in glycan order, each with its count when above 1, ")".
std::string formatGlycanGroup(const ConverterJob& job, long long site,
                              const std::map<std::string, long long>& composition);
// "(" position "," residue-and-name ")".
std::string formatModGroup(long long position, const std::string& residue_and_name);
// The count followed by the groups, or "0" without groups.
std::string formatModText(const std::vector<std::string>& groups);

}  // namespace trascon
