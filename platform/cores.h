#pragma once
// How many processors a program may keep busy at once.

namespace platform {

/// The cores this process may run on (its affinity mask, so a process bound
/// to fewer cores by taskset or a container counts those); at least 1.
int UsableCores();

}  // namespace platform
