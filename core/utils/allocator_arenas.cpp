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

}  // namespace lumra::core
