/*
 * Counts the cores in the affinity mask on Linux, and falls back to the hardware's count.
 */
#include "platform/cores.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace platform {

int UsableCores() {
#if defined(__EMSCRIPTEN__)
  return 1;  // the page runs without threads
#else
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
#endif
  // The library may return 0 for an unknown count, which becomes 1.
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
#endif
}

}  // namespace platform
