#pragma once
// Where a park tells the web interface that a job waits: "gpu:waiting" the
// moment a park starts, "gpu:waiting-resolved" when it ends, always as a
// pair and in that order, from the task that waits. A sink never fails the
// park: whatever goes wrong delivering an event is dropped.
//
// Threads: a sink may be called from any thread, by several parks at once.

#include <functional>

#include "gpu_coordination/records.hpp"
#include "infra/result.hpp"

namespace tolvane::gpu_coordination {

class WaitEvents {
public:
    virtual ~WaitEvents() = default;
    virtual void announce(const GpuWaiting& waiting) = 0;
    virtual void resolve(const GpuWaitingResolved& resolved) = 0;
};

// Sends one typed event to every window under the name its payload type was
// registered with; the shell's event channel, which ranks above this module,
// is handed in at set-up.
template <class Payload>
using TypedEmitter = std::function<TextResult<void>(const Payload& payload)>;

// The application's sink: each payload through its typed emitter, a failed
// or missing emitter ignored.
class TypedWaitEvents final : public WaitEvents {
public:
    TypedWaitEvents(TypedEmitter<GpuWaiting> waiting, TypedEmitter<GpuWaitingResolved> resolved)
        : m_waiting(std::move(waiting)), m_resolved(std::move(resolved)) {}

    void announce(const GpuWaiting& waiting) override;
    void resolve(const GpuWaitingResolved& resolved) override;

private:
    TypedEmitter<GpuWaiting> m_waiting;
    TypedEmitter<GpuWaitingResolved> m_resolved;
};

}  // namespace tolvane::gpu_coordination
