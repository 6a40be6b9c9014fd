#pragma once
// The main-thread dispatcher on the GLib main loop: posted work runs as an
// idle callback of the default main context, in posting order.
//
// Threads: post() from any thread. After close() (called on the main thread
// when the loop ends) new work and work still queued is destroyed unrun, so
// a late reply from a worker never touches a torn-down window.
// is_idle() tells the main thread whether anything it sent now could overtake
// work posted before: it is true only while open with nothing waiting to run.

#include <atomic>
#include <cstddef>
#include <memory>

#include "infra/main_thread_dispatcher.hpp"

namespace tolvane::shell {

class GlibMainThreadDispatcher final : public MainThreadDispatcher {
public:
    GlibMainThreadDispatcher();
    void post(std::function<void()> work) override;
    void close();
    bool is_idle() const;

private:
    std::shared_ptr<std::atomic<bool>> m_open;
    // Posted and not yet started, shared with the posted work itself.
    std::shared_ptr<std::atomic<std::size_t>> m_waiting;
};

}  // namespace tolvane::shell
