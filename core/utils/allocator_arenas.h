#pragma once

#include <cstddef>

namespace lumra::core {

// How many heaps the allocator keeps for the program's threads at most.
inline constexpr int kAllocatorArenas = 4;
// From this size on, a block is mapped on its own and given back to the system when freed.
inline constexpr std::size_t kAllocatorMapThreshold = 128 * 1024;

// Makes the program's threads share `kAllocatorArenas` heaps. Left alone, the C library gives
// each new thread a heap of its own, up to eight per core, and every heap keeps what its thread
// freed: with the database, TDLib and pool threads of three messengers that idled at a dozen
// megabytes. Call before the threads start.
void limitAllocatorArenas();

// Keeps blocks of `kAllocatorMapThreshold` or more mapped on their own. Left alone, the C library
// raises that size to the largest such block freed so far (a decoded picture, a window's
// backing store), after which blocks up to it come from the heaps, and what they leave free
// stays with the program: the local run idled 6 MB higher. Call as the program starts.
void fixAllocatorMapThreshold();

// Hands the free pages inside the heaps back to the system: freed blocks stay mapped until the
// C library is asked. About a millisecond on a heap of fifty megabytes.
void releaseFreeAllocatorMemory();

}  // namespace lumra::core
