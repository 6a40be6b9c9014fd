#pragma once
// A clock that runs a thousand times faster than the steady clock, so a
// follower's ten-minute stall windows and half-hour limits pass in seconds
// while real sockets and servers still answer in real time.

#include <chrono>

#include "infra/clock.hpp"

namespace tolvane::imagegen::comfy {

class FastClock final : public Clock {
public:
    static constexpr int SPEED = 1000;

    WallTime now() const override {
        return WallTime{} + std::chrono::duration_cast<WallTime::duration>(elapsed());
    }
    Instant monotonic_now() const override { return Instant{} + elapsed(); }
    void sleep_for(std::chrono::nanoseconds pause) const override {
        std::this_thread::sleep_for(pause / SPEED);
    }

private:
    std::chrono::nanoseconds elapsed() const {
        return (std::chrono::steady_clock::now() - m_start) * SPEED;
    }
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace tolvane::imagegen::comfy
