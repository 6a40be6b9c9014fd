/*
 * Provides the shared real clock, built once on the first call.
 */
#include "infra/clock.hpp"

namespace tolvane {

const Clock& system_clock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace tolvane
