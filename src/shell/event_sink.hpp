#pragma once
// Events to the web interface: emit() from any thread; the event reaches the
// interface's listeners of that name on the main thread, in emitting order.
// The payload is JSON text ("null" for none). An event nobody listens to, or
// one emitted after the window closed, is dropped.

#include <string>
#include <string_view>

namespace tolvane::shell {

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit(std::string_view name, std::string payload_json) = 0;
};

}  // namespace tolvane::shell
