#pragma once
// What an unload of a remote service did, as its unload action reports it.
// The action records one outcome under its service before its task ends; the
// memory manager takes it back when the task is done.

#include <string>
#include <variant>

namespace tolvane::gpu_coordination {

namespace eviction {
// The backend acted.
struct Released {};
// The backend or a precondition refused; the sentence says why.
struct Declined {
    std::string reason;
};
// The backend did not answer inside the unload budget.
struct TimedOut {};
// The request failed; the sentence says how.
struct Failed {
    std::string reason;
};
// Nothing is registered that could unload the service.
struct NoAction {};
}  // namespace eviction

using EvictionOutcome = std::variant<eviction::Released, eviction::Declined, eviction::TimedOut,
                                     eviction::Failed, eviction::NoAction>;

// The sentence for log lines and error texts.
std::string reason_text(const EvictionOutcome& outcome);

inline bool acted(const EvictionOutcome& outcome) {
    return std::holds_alternative<eviction::Released>(outcome);
}

// The remote services whose unload actions report an outcome.
enum class RemoteService { Chat, Comfy };

}  // namespace tolvane::gpu_coordination
