/*
 * Blocks the calling thread in a poll loop until the other job's count reads 0, the budget is
 * spent or, for a chat send, the host's cancel generation moves. Both functions build a local
 * Park, which announces the wait and starts timing it, then let the loop decide the result and
 * pass it to end. Park has no destructor that would send the resolution, so each loop leaves by
 * break or by its condition, never by a return that would skip end.
 */
#include "gpu_coordination/contention.hpp"

namespace tolvane::gpu_coordination {
namespace {

// Drops the fraction: 1999999 ns gives 1 ms.
std::uint64_t whole_ms(std::chrono::nanoseconds elapsed) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Announces the park on construction; its end says how it resolved.
class Park {
public:
    Park(const std::string& pool_host, WaitingKind waiting, ParkTiming timing, WaitEvents& events,
         const WaitableClock& clock)
        : m_host(pool_host),
          m_waiting(waiting),
          m_events(events),
          m_clock(clock),
          m_start(clock.monotonic_now()) {
        m_events.announce(GpuWaiting{.pool_host = m_host,
                                     .waiting = m_waiting,
                                     .since_ms = 0,
                                     .timeout_ms = whole_ms(timing.budget)});
    }

    // Reaching the budget exactly counts as spent, so a zero budget is spent from the start.
    bool spent(ParkTiming timing) const { return elapsed() >= timing.budget; }

    // Sends the resolution; the whole milliseconds the park lasted.
    std::uint64_t end(bool resolved) {
        // Measured once, so the event and the caller report the same number.
        const std::uint64_t waited = whole_ms(elapsed());
        m_events.resolve(GpuWaitingResolved{
            .pool_host = m_host, .waiting = m_waiting, .waited_ms = waited, .resolved = resolved});
        return waited;
    }

private:
    std::chrono::nanoseconds elapsed() const { return m_clock.monotonic_now() - m_start; }

    // Only a reference: the string must outlive the park, as the callers' parameter does.
    const std::string& m_host;
    WaitingKind m_waiting;
    WaitEvents& m_events;
    const WaitableClock& m_clock;
    Clock::Instant m_start;
};

}  // namespace

GpuWaitOutcome park_chat_behind_render(const std::string& pool_host, const InFlightReader& renders,
                                       const WaitCancels& cancels, WaitEvents& events,
                                       const WaitableClock& clock, ParkTiming timing) {
    // Read before the park starts, so that an earlier cancel leaves it alone.
    const std::uint64_t baseline = cancels.cancel_generation(pool_host);
    Park park(pool_host, WaitingKind::ChatBehindRender, timing, events, clock);
    GpuWaitOutcome outcome{.pool_host = pool_host};
    for (;;) {
        if (renders() == 0) {
            outcome.resolved = true;
            break;
        }
        if (cancels.cancel_generation(pool_host) != baseline) {
            outcome.cancelled = true;
            break;
        }
        // Comes after the count and the cancel, so even a zero budget gets one look, and a count
        // that reads 0 on the last pass still resolves.
        if (park.spent(timing)) break;
        clock.sleep_for(timing.poll_interval);
    }
    outcome.waited_ms = park.end(outcome.resolved);
    return outcome;
}

bool park_render_behind_chat(const std::string& pool_host, const InFlightReader& chat_streams,
                             WaitEvents& events, const WaitableClock& clock, ParkTiming timing) {
    Park park(pool_host, WaitingKind::RenderBehindChat, timing, events, clock);
    bool resolved = false;
    // The budget is checked before the sleep, not after it: with a 1 s interval and a 120 s
    // budget, a sleep begun at 119 s still ends in a look that can resolve the park. A zero budget
    // gives false without any look.
    while (!park.spent(timing)) {
        clock.sleep_for(timing.poll_interval);
        if (chat_streams() == 0) {
            resolved = true;
            break;
        }
    }
    park.end(resolved);
    return resolved;
}

}  // namespace tolvane::gpu_coordination
