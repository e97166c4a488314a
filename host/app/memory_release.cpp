#include "host/app/memory_release.h"

#include <malloc.h>

namespace quorvel::host {

void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace quorvel::host
