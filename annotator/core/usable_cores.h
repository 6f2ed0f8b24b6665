#pragma once
// The cores this process may run on: its affinity mask (which a batch system or taskset may
// narrow), else what the machine reports.

namespace velmora {

int usableCores();

}  // namespace velmora
