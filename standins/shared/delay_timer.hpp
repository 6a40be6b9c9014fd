#pragma once
// How a connection spends a scripted delay. The server's default waits on the
// steady clock; a test hands in its own timer to see the delay asked for
// without spending it. Either must return early once `stop` is raised.
// Called from connection threads, several at once.

#include <chrono>

#include "shared/stop_signal.hpp"

namespace tolvane::standins {

class DelayTimer {
public:
    virtual ~DelayTimer() = default;
    virtual void wait(std::chrono::milliseconds delay, const StopSignal& stop) = 0;
};

class SteadyDelayTimer final : public DelayTimer {
public:
    void wait(std::chrono::milliseconds delay, const StopSignal& stop) override;
};

}  // namespace tolvane::standins
