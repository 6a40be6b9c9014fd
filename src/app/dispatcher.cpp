#include "app/dispatcher.hpp"

#include <memory>
#include <utility>

#include "infra/runtime.hpp"

namespace tolvane::app {

namespace {

const Route* find_route(std::string_view name) {
    for (const Route& route : routes()) {
        if (route.name.size() == name.size() && route.name == name) return &route;
    }
    return nullptr;
}

}  // namespace

bool Dispatcher::dispatch(CommandRequest request) {
    const Route* route = find_route(request.name);
    if (route == nullptr) {
        const ipc::CommandLine* line = ipc::find_command(request.name);
        if (line == nullptr) {
            request.responder.reject("command " + request.name + " not found");
            return false;
        }
        request.responder.reject("command `" + request.name + "` is not available yet: the " +
                                 std::string(line->owner) + " subsystem is not built");
        return true;
    }
    if (route->mode == ipc::Mode::Sync) {
        route->wrapper(request, route->parameters, m_state);
        return true;
    }
    // The task owns the request; if the runtime drops it unrun, the responder
    // still answers when the task is destroyed.
    auto owned = std::make_shared<CommandRequest>(std::move(request));
    const ManagedState* state = &m_state;
    m_runtime.spawn([owned, route, state] { route->wrapper(*owned, route->parameters, *state); });
    return true;
}

}  // namespace tolvane::app
