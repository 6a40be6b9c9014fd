/*
 * Forwards events under a shared lock, so emits may run side by side, while close takes the lock
 * exclusively to drop the window reference.
 */
#include "app/closing_event_sink.hpp"

#include <mutex>
#include <utility>

namespace tolvane::app {

ClosingEventSink::ClosingEventSink(std::shared_ptr<ipc::EventSink> window)
    : m_window(std::move(window)) {}

void ClosingEventSink::emit(std::string_view name, std::string json_text) {
    std::shared_lock lock(m_mutex);
    if (m_window) m_window->emit(name, std::move(json_text));
}

// Must not be called from within an emit on the same thread, which would wait for its own shared
// lock.
void ClosingEventSink::close() {
    std::unique_lock lock(m_mutex);
    m_window.reset();
}

}  // namespace tolvane::app
