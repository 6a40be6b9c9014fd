/*
 * Trims with a pad of 0, so no spare room is requested at the heap's top.
 */
#include "infra/large_blocks.hpp"

#include <malloc.h>

namespace tolvane {

void give_back_freed_memory() {
    ::malloc_trim(0);
}

}  // namespace tolvane
