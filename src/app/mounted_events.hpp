#pragma once
// The typed events once the set-up hook has mounted them: the registry that
// names each payload type, and the sink that carries events to the
// interface. Managed state; emitters take it by type.
//
// The module hooks are given emitters built here: by the payload's
// registered name, or by a name the module gives with the payload's JSON text.
//
// Threads: emit from any thread. Errors: emit answers false for a payload
// type that was never registered and sends nothing; a typed emitter answers
// "{what} has no registered name" then, a named one "no event sink" while
// there is no sink.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "infra/event_sender.hpp"
#include "infra/json/codec.hpp"
#include "ipc/typed_events.hpp"

namespace tolvane::app {

struct MountedEvents {
    std::shared_ptr<const ipc::TypedEventRegistry> registry;
    std::shared_ptr<ipc::EventSink> sink;

    template <class P>
    bool emit(const P& payload) const {
        return registry->emit(*sink, payload);
    }
};

template <class P>
std::function<TextResult<void>(const P&)> typed_emitter(std::shared_ptr<const MountedEvents> events,
                                                        std::string_view what) {
    return [events = std::move(events), error = std::string(what) + " has no registered name"](
               const P& payload) -> TextResult<void> {
        if (events->emit(payload)) return {};
        return std::unexpected<std::string>(error);
    };
}

inline EventSender event_sender(std::shared_ptr<const MountedEvents> events) {
    return [events = std::move(events)](std::string_view name,
                                        std::string payload) -> TextResult<void> {
        if (!events->sink) return std::unexpected<std::string>("no event sink");
        events->sink->emit(name, std::move(payload));
        return {};
    };
}

template <class P>
std::function<TextResult<void>(const P&)> named_emitter(std::shared_ptr<const MountedEvents> events,
                                                        std::string_view name) {
    return [send = event_sender(std::move(events)), name](const P& payload) {
        return send(name, json::to_text(payload));
    };
}

}  // namespace tolvane::app
