#include "app/dispatcher.hpp"

#include <memory>
#include <utility>

#include "command/command.hpp"
#include "infra/runtime.hpp"
#include "ipc/command_catalogue.hpp"

namespace tolvane::app {

bool Dispatcher::dispatch(command::CommandRequest request) {
    const command::Command* found = m_commands.find(request.name);
    if (found == nullptr) {
        request.responder.reject("command " + request.name + " not found");
        return false;
    }
    if (found->mode == command::Mode::Sync) {
        found->wrapper(request, *found, m_state);
        return true;
    }
    // The task owns the request; if the runtime drops it unrun, the responder
    // still answers when the task is destroyed.
    auto owned = std::make_shared<command::CommandRequest>(std::move(request));
    const ManagedState* state = &m_state;
    auto run = [owned, found, state] { found->wrapper(*owned, *found, *state); };
    switch (found->mode) {
        case command::Mode::Waiting:
            m_runtime.spawn_waiting(std::move(run));
            break;
        case command::Mode::InOrder:
            // One line for every command of the mode, whatever its name: a read
            // sent after a save of the same document queues behind that save.
            m_in_order.post("in order", m_runtime.async_executor(), std::move(run));
            break;
        case command::Mode::Sync:
        case command::Mode::Async:
            m_runtime.spawn(std::move(run));
            break;
    }
    return true;
}

}  // namespace tolvane::app
