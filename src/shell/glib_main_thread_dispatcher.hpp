#pragma once
// The main-thread dispatcher on the GLib main loop: posted work runs as an
// idle callback of the default main context, in posting order.
//
// Threads: post() from any thread. After close() (called on the main thread
// when the loop ends) new work and work still queued is destroyed unrun, so
// a late reply from a worker never touches a torn-down window.

#include <atomic>
#include <memory>

#include "infra/main_thread_dispatcher.hpp"

namespace tolvane::shell {

class GlibMainThreadDispatcher final : public MainThreadDispatcher {
public:
    GlibMainThreadDispatcher();
    void post(std::function<void()> work) override;
    void close();

private:
    std::shared_ptr<std::atomic<bool>> m_open;
};

}  // namespace tolvane::shell
