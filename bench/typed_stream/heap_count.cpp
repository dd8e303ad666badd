/*
 * Tallies heap use across the process between startCounting and stopCounting. Allocation and
 * release hooks feed shared atomic counters while a flag is up and leave them alone otherwise.
 * There is one set of counters, and starting clears it, so two measurements can't overlap or nest.
 */
#include "bench/typed_stream/heap_count.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer runtime's allocator interface, which GCC ships without a header.
extern "C" {
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
}
#else
#include <malloc.h>
#endif

namespace lumra::testing::heap {
namespace {

std::atomic<bool> counting = false;
std::atomic<std::int64_t> blocks = 0;
std::atomic<std::int64_t> allocated = 0;
// Falls below zero when blocks taken before the start are released during the count.
std::atomic<std::int64_t> held = 0;
std::atomic<std::int64_t> peak = 0;

void countAllocation(std::size_t asked, std::size_t taken) {
  if (!counting.load(std::memory_order_relaxed)) return;
  blocks.fetch_add(1, std::memory_order_relaxed);
  allocated.fetch_add(static_cast<std::int64_t>(asked), std::memory_order_relaxed);
  const auto now = held.fetch_add(static_cast<std::int64_t>(taken), std::memory_order_relaxed) +
                   static_cast<std::int64_t>(taken);
  auto most = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads most, so the loop also ends once another thread has recorded a
  // higher peak.
  while (now > most && !peak.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
  }
}

void countRelease(std::size_t taken) {
  if (counting.load(std::memory_order_relaxed)) {
    held.fetch_sub(static_cast<std::int64_t>(taken), std::memory_order_relaxed);
  }
}

#ifdef __SANITIZE_ADDRESS__
void onMalloc(const volatile void*, std::size_t size) {
  countAllocation(size, size);
}
void onFree(const volatile void* block) {
  if (block) countRelease(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
}
// Installed before the first count.
const bool hooked = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
#endif

}  // namespace

void startCounting() {
#ifdef __SANITIZE_ADDRESS__
  if (!hooked) std::abort();
#endif
  // Cleared before the flag goes up, so no counted allocation is wiped.
  blocks = allocated = held = peak = 0;
  counting = true;
}

Counts stopCounting() {
  counting = false;
  return {blocks, allocated, held, peak};
}

}  // namespace lumra::testing::heap

#ifndef __SANITIZE_ADDRESS__
void* operator new(std::size_t size) {
  // Zero bytes become one, as operator new must return a non-null pointer even then.
  void* block = std::malloc(std::max<std::size_t>(size, 1));
  if (!block) throw std::bad_alloc();
  // A release knows only the usable size, so held uses that on both sides: 20 bytes asked with 24
  // usable add 20 to allocated and 24 to held, and the release takes 24 off.
  lumra::testing::heap::countAllocation(size, malloc_usable_size(block));
  return block;
}
void operator delete(void* block) noexcept {
  // The size has to be read before the block is freed.
  if (block) lumra::testing::heap::countRelease(malloc_usable_size(block));
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  operator delete(block);
}
#endif
