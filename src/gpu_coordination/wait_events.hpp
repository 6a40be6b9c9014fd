#pragma once
// Where a park tells the web interface that a job waits: "gpu:waiting" the
// moment a park starts, "gpu:waiting-resolved" when it ends, always as a
// pair and in that order, from the task that waits. A sink never fails the
// park: whatever goes wrong delivering an event is dropped.
//
// Threads: a sink may be called from any thread, by several parks at once.

#include <functional>
#include <string>
#include <string_view>

#include "gpu_coordination/records.hpp"
#include "infra/result.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::string_view WAITING_EVENT = "gpu:waiting";
inline constexpr std::string_view WAITING_RESOLVED_EVENT = "gpu:waiting-resolved";

class WaitEvents {
public:
    virtual ~WaitEvents() = default;
    virtual void announce(const GpuWaiting& waiting) = 0;
    virtual void resolve(const GpuWaitingResolved& resolved) = 0;
};

// Sends one named event with its JSON payload to every window; the shell's
// event channel, which ranks above this module, is handed in at set-up.
using EventEmitter = std::function<TextResult<void>(std::string_view name, std::string payload)>;

// The application's sink: each event under its name, its payload as the
// record's JSON, a failed emission ignored.
class NamedWaitEvents final : public WaitEvents {
public:
    explicit NamedWaitEvents(EventEmitter emit) : m_emit(std::move(emit)) {}

    void announce(const GpuWaiting& waiting) override;
    void resolve(const GpuWaitingResolved& resolved) override;

private:
    EventEmitter m_emit;
};

}  // namespace tolvane::gpu_coordination
