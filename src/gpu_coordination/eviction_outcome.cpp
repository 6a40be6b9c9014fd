/*
 * Turns an outcome into a sentence: a declined or failed one gives the reason it carries, the
 * others a fixed text. There is no catch-all case, so a new alternative in the variant won't
 * compile until it gets its text here.
 */
#include "gpu_coordination/eviction_outcome.hpp"

#include "infra/overloaded.hpp"

namespace tolvane::gpu_coordination {

std::string reason_text(const EvictionOutcome& outcome) {
    return std::visit(
        Overloaded{
            [](const eviction::Released&) { return std::string("the backend acted"); },
            [](const eviction::Declined& declined) { return declined.reason; },
            [](const eviction::TimedOut&) {
                return std::string("the backend didn't answer inside the unload budget");
            },
            [](const eviction::Failed& failed) { return failed.reason; },
            [](const eviction::NoAction&) {
                return std::string("no unload action is registered for this service");
            },
        },
        outcome);
}

}  // namespace tolvane::gpu_coordination
