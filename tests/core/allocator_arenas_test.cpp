#include "core/utils/allocator_arenas.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lumra::core {
namespace {

// AddressSanitizer puts its own allocator in place of the C library's, whose settings these
// tests check.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLibraryAllocator = false;
#else
constexpr bool kLibraryAllocator = true;
#endif

// The allocator's heaps, as its own report lists them.
int allocatorHeaps() {
  char* report = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&report, &size);
  malloc_info(0, out);
  std::fclose(out);
  int heaps = 0;
  for (std::string_view rest(report, size); rest.find("<heap nr=") != std::string_view::npos;
       ++heaps)
    rest.remove_prefix(rest.find("<heap nr=") + 1);
  std::free(report);
  return heaps;
}

// Threads that allocate while all of them live; each would otherwise get a heap of its own.
void allocateOnThreads(int count) {
  std::latch allocated(count);
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&allocated] {
      void* volatile block = std::malloc(1024);
      allocated.arrive_and_wait();
      std::free(block);
    });
  }
  for (auto& thread : threads) thread.join();
}

TEST(AllocatorArenasTest, ManyThreadsShareTheLimitedHeaps) {
  if (!kLibraryAllocator) GTEST_SKIP() << "the C library's allocator is not in use";
  // A process of its own: the heaps of earlier tests' threads would count.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        limitAllocatorArenas();
        allocateOnThreads(4 * kAllocatorArenas);
        std::exit(allocatorHeaps() <= kAllocatorArenas ? 0 : allocatorHeaps());
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(AllocatorArenasTest, BlocksFromTheThresholdOnStayMappedAfterALargerOneWasFreed) {
  if (!kLibraryAllocator) GTEST_SKIP() << "the C library's allocator is not in use";
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        fixAllocatorMapThreshold();
        // Freed, a mapped block of megabytes would raise the threshold past the next one.
        void* volatile large = std::malloc(64 * kAllocatorMapThreshold);
        std::free(large);
        const auto before = mallinfo2().hblks;
        void* volatile block = std::malloc(2 * kAllocatorMapThreshold);
        const auto mapped = mallinfo2().hblks - before;
        std::free(block);
        std::exit(mapped == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace lumra::core
