#pragma once
// A stand-in's delay timer for tests: a scripted delay runs the test's step
// instead of waiting, so a test acts at the moment a request is held.

#include <chrono>
#include <functional>

#include "shared/delay_timer.hpp"

namespace tolvane::standins::testing {

class StepTimer final : public DelayTimer {
public:
    void wait(std::chrono::milliseconds, const StopSignal&) override {
        if (step) step();
    }
    std::function<void()> step;
};

}  // namespace tolvane::standins::testing
