#include "core/utils/allocator_arenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumra::core {

void limitAllocatorArenas() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, kAllocatorArenas);
#endif
}

void fixAllocatorMapThreshold() {
#if defined(__GLIBC__)
  // Setting it, even to the default, also stops the library from moving it.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kAllocatorMapThreshold));
#endif
}

void releaseFreeAllocatorMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace lumra::core
