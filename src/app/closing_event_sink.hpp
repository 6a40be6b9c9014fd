#pragma once
// The events the modules send to the window, as they hold them: forwarded to
// the window until the application closes the sink at exit, dropped after.
// Modules keep their sink for as long as they live, and their workers may
// still announce a status while the window is being taken down; a closed
// sink never reaches it.
//
// Threads: emit from any thread; close from the thread that ends the window,
// once no new window work is wanted. close waits for an emit under way.

#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "ipc/typed_events.hpp"

namespace tolvane::app {

class ClosingEventSink final : public ipc::EventSink {
public:
    explicit ClosingEventSink(std::shared_ptr<ipc::EventSink> window);

    void emit(std::string_view name, std::string json_text) override;
    // Waits for an emit under way; every later emit is dropped. Idempotent.
    void close();

private:
    std::shared_mutex m_mutex;
    std::shared_ptr<ipc::EventSink> m_window;
};

}  // namespace tolvane::app
