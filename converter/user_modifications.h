// The user's modifications by mass, from trascon_mods.txt: one row per line, the mass, a tab,
// the residues (one-letter codes, or N-term or C-term), a tab and the annotator's name.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "converter_job.h"
#include "mass_modifications.h"

namespace trascon {

constexpr const char* kUserModsFile = "trascon_mods.txt";

// Reads the rows of one file; lines starting with "#" and blank lines are skipped, fields after
// the third are ignored. False after naming the first line that is not a row.
bool readUserModifications(std::istream& in, const std::string& path, std::vector<MassModification>& rows,
                           std::ostream& console);

// The trascon_mods.txt the run reads: the working directory's when something is there under the
// name, else the installed data folder's when it is there; empty when neither is.
std::string userModificationsPath(const ConverterJob& job);

// The rows of that file; no file means no user rows. 0 when the file found cannot be read or
// holds a line that is not a row.
int loadUserModifications(ConverterJob& job);

}  // namespace trascon
