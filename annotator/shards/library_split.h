#pragma once
// Cuts a library into parts at record boundaries, for annotating it on several machines: the
// format check runs over the whole library first, as in a single run, and a library that run
// would refuse gives no part. Each part is the records' bytes as in the library, after a part
// line (library/part_line.h) that tells Velmora where the part stands in the library.

#include <cstdint>
#include <string>

namespace velmora {

struct AnnotatorContext;

inline constexpr int64_t kMostParts = 10000;

struct SplitResult {
  int64_t records = 0;  // in the library, the refused ones included
  int64_t refused = 0;  // by the format check (--skip-invalid: they stay in their parts)
};

// <folder>/part-<index>.msp, index from 1.
std::string partPath(const std::string& folder, int64_t index);

// Splits ctx.input_path into `parts` parts (the first ones a record more when they do not come
// out even; those past the record count hold none) written into `folder`, which must be new or
// empty. 1 on success; 0 with the reasons in ctx.log, and then no part is left.
int splitLibrary(AnnotatorContext& ctx, int64_t parts, const std::string& folder,
                 SplitResult& result);

}  // namespace velmora
