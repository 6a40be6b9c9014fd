#pragma once
// The injected clock: every wait, timeout, poll and retention reads time through
// a Clock so tests can drive it. SystemClock is the real one; ManualClock only
// moves when a test says so, and a pause on it moves it at once instead of
// waiting. Both are safe to use from any thread.

#include <atomic>
#include <chrono>
#include <thread>

namespace tolvane {

class Clock {
public:
    using WallTime = std::chrono::system_clock::time_point;
    using Instant = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    // The current UTC wall-clock time, nanosecond resolution.
    virtual WallTime now() const = 0;
    // A monotonic reading for elapsed-time decisions.
    virtual Instant monotonic_now() const = 0;
    // Blocks the calling thread for `pause` (a retry's backoff).
    virtual void sleep_for(std::chrono::nanoseconds pause) const = 0;
};

class SystemClock final : public Clock {
public:
    WallTime now() const override { return std::chrono::system_clock::now(); }
    Instant monotonic_now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(std::chrono::nanoseconds pause) const override {
        std::this_thread::sleep_for(pause);
    }
};

// The process-wide real clock.
const Clock& system_clock();

class ManualClock final : public Clock {
public:
    explicit ManualClock(WallTime start = WallTime{std::chrono::seconds{1'700'000'000}})
        : m_wall(start.time_since_epoch().count()) {}

    WallTime now() const override { return WallTime{WallTime::duration{m_wall.load()}}; }
    Instant monotonic_now() const override { return Instant{Instant::duration{m_mono.load()}}; }

    // Moves both readings forward together.
    void advance(std::chrono::nanoseconds step) { step_forward(step); }
    // Spends the pause by advancing, so a retry loop runs without real waiting.
    void sleep_for(std::chrono::nanoseconds pause) const override { step_forward(pause); }
    void set_wall(WallTime when) { m_wall = when.time_since_epoch().count(); }

private:
    void step_forward(std::chrono::nanoseconds step) const {
        m_wall += std::chrono::duration_cast<WallTime::duration>(step).count();
        m_mono += std::chrono::duration_cast<Instant::duration>(step).count();
    }

    // Mutable: a pause on a clock handed out as const still moves it.
    mutable std::atomic<WallTime::rep> m_wall;
    mutable std::atomic<Instant::rep> m_mono{0};
};

}  // namespace tolvane
