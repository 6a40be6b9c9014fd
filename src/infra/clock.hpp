#pragma once
// The injected clock: every wait, timeout, poll and retention reads time through
// a Clock so tests can drive it. SystemClock is the real one; ManualClock only
// moves when a test says so. Both are safe to read from any thread.

#include <atomic>
#include <chrono>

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
};

class SystemClock final : public Clock {
public:
    WallTime now() const override { return std::chrono::system_clock::now(); }
    Instant monotonic_now() const override { return std::chrono::steady_clock::now(); }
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
    void advance(std::chrono::nanoseconds step) {
        m_wall += std::chrono::duration_cast<WallTime::duration>(step).count();
        m_mono += std::chrono::duration_cast<Instant::duration>(step).count();
    }
    void set_wall(WallTime when) { m_wall = when.time_since_epoch().count(); }

private:
    std::atomic<WallTime::rep> m_wall;
    std::atomic<Instant::rep> m_mono{0};
};

}  // namespace tolvane
