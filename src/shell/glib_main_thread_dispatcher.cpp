/*
 * Wraps each posted function in a heap record that GLib runs once from the main loop and then
 * deletes. The record shares the open flag and the waiting count with the dispatcher, so it does
 * not need the dispatcher to be alive.
 */
#include "shell/glib_main_thread_dispatcher.hpp"

#include <glib.h>

#include <exception>

#include "infra/log.hpp"

namespace tolvane::shell {
namespace {

struct PostedWork {
    std::shared_ptr<std::atomic<bool>> open;
    std::shared_ptr<std::atomic<std::size_t>> waiting;
    std::function<void()> work;
};

gboolean run_posted(gpointer data) {
    auto* posted = static_cast<PostedWork*>(data);
    // Counted down before the work runs, so the last queued task already sees is_idle() as true.
    posted->waiting->fetch_sub(1);
    if (posted->open->load()) {
        // An exception must not unwind through GLib's C frames.
        try {
            posted->work();
        } catch (const std::exception& error) {
            log::error("shell", "main-thread task failed: {}", error.what());
        } catch (...) {
            log::error("shell", "main-thread task failed");
        }
    }
    return G_SOURCE_REMOVE;
}

void destroy_posted(gpointer data) {
    delete static_cast<PostedWork*>(data);
}

}  // namespace

GlibMainThreadDispatcher::GlibMainThreadDispatcher()
    : m_open(std::make_shared<std::atomic<bool>>(true)),
      m_waiting(std::make_shared<std::atomic<std::size_t>>(0)) {}

void GlibMainThreadDispatcher::post(std::function<void()> work) {
    if (!m_open->load()) return;
    m_waiting->fetch_add(1);
    auto* posted = new PostedWork{m_open, m_waiting, std::move(work)};
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, posted, destroy_posted);
}

void GlibMainThreadDispatcher::close() {
    m_open->store(false);
}

bool GlibMainThreadDispatcher::is_idle() const {
    return m_open->load() && m_waiting->load() == 0;
}

}  // namespace tolvane::shell
