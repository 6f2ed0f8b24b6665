// How many threads a conversion uses when the command line does not say.
#pragma once

namespace trascon {

// The processors this process may run on (its affinity mask, which taskset and container
// limits narrow), else the machine's hardware threads, and at least 1.
int usableCores();

}  // namespace trascon
