#pragma once
// Runs blocking work on a thread of its own against a virtual clock, moving
// the clock one step each time `sleepers` waits are pending, so that a
// 30-minute wait ends in milliseconds and every step lands while the work
// sleeps, never while it is in the middle of a request.

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <thread>

#include "infra/waitable_clock.hpp"

namespace tolvane::gpu_coordination::testing {

// `each_step` runs before every step with the number of steps taken so far.
template <class T>
T drive(
    VirtualClock& clock, std::function<T()> work, std::size_t sleepers = 1,
    const std::function<void(int)>& each_step = [](int) {},
    std::chrono::milliseconds step = std::chrono::seconds(1)) {
    std::future<T> running = std::async(std::launch::async, std::move(work));
    int steps = 0;
    while (running.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (clock.waiters() < sleepers) {
            std::this_thread::yield();
            continue;
        }
        each_step(steps);
        clock.advance(step);
        ++steps;
    }
    return running.get();
}

}  // namespace tolvane::gpu_coordination::testing
