#pragma once
// The typed events once the set-up hook has mounted them: the registry that
// names each payload type, and the sink that carries events to the
// interface. Managed state; emitters take it by type.
//
// Threads: emit from any thread. Errors: emit answers false for a payload
// type that was never registered and sends nothing.

#include <memory>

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

}  // namespace tolvane::app
