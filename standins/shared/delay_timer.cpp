/*
 * Spends a scripted delay waiting on the stop signal itself.
 */
#include "shared/delay_timer.hpp"

namespace tolvane::standins {

void SteadyDelayTimer::wait(std::chrono::milliseconds delay, const StopSignal& stop) {
    stop.wait_for(delay);
}

}  // namespace tolvane::standins
