#pragma once
// A one-way flag that a stopping server raises to end every wait of its
// connections: scripted delays and stalled bodies. Threads: any.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tolvane::standins {

class StopSignal {
public:
    void raise();
    bool raised() const;
    // Returns once the signal is raised.
    void wait() const;
    // Returns once the signal is raised or `delay` has passed on the steady clock;
    // true when raised.
    bool wait_for(std::chrono::milliseconds delay) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_raised = false;
};

}  // namespace tolvane::standins
