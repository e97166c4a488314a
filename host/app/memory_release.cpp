/*
 * Calls glibc's trim and threshold settings; with any other C library both functions do nothing.
 */
#include "host/app/memory_release.h"

#include <malloc.h>

namespace quorvel::host {

void releaseFreedMemory() {
#if defined(__GLIBC__)
  // A pad of 0 keeps no spare room at the heap's top.
  malloc_trim(0);
#endif
}

void keepFreedMemoryShort() {
#if defined(__GLIBC__)
  constexpr int kThresholdBytes = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kThresholdBytes);
  mallopt(M_TRIM_THRESHOLD, kThresholdBytes);
#endif
}

}  // namespace quorvel::host
