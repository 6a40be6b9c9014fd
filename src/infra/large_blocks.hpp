#pragma once
// Giving back to the system the memory that large blocks (the texts of a long
// message and of a large document) used, once the work that used them is
// done. Left to itself the allocator keeps a freed block of some megabytes
// for reuse, and once it has, serves blocks of that size out of memory that a
// free in the middle never gives back: a program that now and then handles a
// large document would keep what it took for the largest. Its own choice of
// which blocks to map alone is left as it is, since that is what keeps other
// work that takes and frees such blocks over and over fast.
//
// Errors: none; an allocator that keeps nothing freed gives nothing back.
// Threads: any; the give-back walks the whole heap, so a thread that must
// answer quickly (the window's) leaves it to another.

#include <algorithm>
#include <cstddef>

namespace tolvane {

// A message from this size up is long: the blocks its work used are large.
inline constexpr std::size_t LARGE_BLOCK_BYTES = std::size_t{1} << 20;

// Gives back every freed page the allocator still holds, but for the free end
// of a worker thread's heap, which it keeps for that thread.
void give_back_freed_memory();

// A block this large is always mapped on its own and unmapped when freed:
// the allocator never raises its choice of which blocks to map alone beyond
// it (4 MiB for each byte of a long).
inline constexpr std::size_t MAPPED_ALONE_BYTES = (std::size_t{4} << 20) * sizeof(long);

// The room to reserve for a long text of `bytes` that a worker thread makes:
// a block mapped alone, so that it goes back to the system as it is freed,
// which the give-back could not do from the end of that thread's heap. Only
// what is written in it becomes resident.
constexpr std::size_t room_of_its_own(std::size_t bytes) {
    return std::max(bytes, MAPPED_ALONE_BYTES);
}

}  // namespace tolvane
