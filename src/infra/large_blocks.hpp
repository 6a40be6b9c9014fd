#pragma once
// Large blocks of memory (the texts of long messages and documents) go back
// to the system as soon as they are freed. Left to itself the allocator keeps
// a freed block of some megabytes for reuse, and once it has, serves blocks of
// that size out of memory that a free in the middle never gives back: a
// program that now and then handles a large document would keep what it took
// for the largest. A block this large costs its own mapping, which is small
// beside the work of filling it.
//
// Errors: none; an allocator that takes no such setting keeps its own.
// Threads: call once, at the start of main, before other threads run.

#include <cstddef>

namespace tolvane {

// Blocks from this size up are mapped on their own and unmapped when freed.
inline constexpr std::size_t LARGE_BLOCK_BYTES = std::size_t{1} << 20;

void return_large_blocks_when_freed();

}  // namespace tolvane
