#pragma once
// A status cell's emitter that sends every status under one event name as
// its JSON text, for the engines whose status the interface listens for by
// name. A failed send is dropped: the status itself is already stored.
//
// Threads: any.

#include <functional>
#include <string_view>

#include "infra/event_sender.hpp"
#include "infra/json/codec.hpp"

namespace tolvane {

template <class Status>
std::function<void(const Status&)> announce_by_name(EventSender send, std::string_view name) {
    return [send = std::move(send), name](const Status& status) {
        (void)send(name, json::to_text(status));
    };
}

}  // namespace tolvane
