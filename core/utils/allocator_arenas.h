#pragma once

namespace lumra::core {

// How many heaps the allocator keeps for the program's threads at most.
inline constexpr int kAllocatorArenas = 4;

// Makes the program's threads share `kAllocatorArenas` heaps. Left alone, the C library gives
// each new thread a heap of its own, up to eight per core, and every heap keeps what its thread
// freed: with the database, TDLib and pool threads of three messengers that idled at a dozen
// megabytes. Call before the threads start.
void limitAllocatorArenas();

}  // namespace lumra::core
