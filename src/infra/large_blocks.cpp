#include "infra/large_blocks.hpp"

#include <malloc.h>

namespace tolvane {

void return_large_blocks_when_freed() {
    // A threshold set by hand also stops the allocator from raising it each
    // time a mapped block is freed, which is what keeps large blocks.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(LARGE_BLOCK_BYTES));
}

}  // namespace tolvane
