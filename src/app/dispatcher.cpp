#include "app/dispatcher.hpp"

#include <memory>
#include <utility>

#include "app/long_call_memory.hpp"
#include "command/command.hpp"
#include "infra/runtime.hpp"
#include "ipc/command_catalogue.hpp"

namespace tolvane::app {
namespace {

// Reads the arguments, if still unread, and runs the command's wrapper; a
// refused message is answered with its refusal.
void run_command(command::CommandRequest& request, const command::Command& command,
                 const ManagedState& state, Dispatcher::ArgumentsReader read) {
    if (read != nullptr) {
        if (auto arguments = read(request.arguments); !arguments) {
            request.responder.reject(std::move(arguments).error());
            return;
        }
    }
    command.wrapper(request, command, state);
}

}  // namespace

bool Dispatcher::dispatch(command::CommandRequest&& request, ArgumentsReader read,
                          PassageGate::Passage place) {
    const command::Command* found = m_commands.find(request.name);
    if (found == nullptr) {
        request.responder.reject("command " + request.name + " not found");
        return false;
    }
    if (is_long_call(request.arguments)) {
        request.responder =
            giving_back_once_answered(std::move(request.responder), m_runtime.async_executor());
    }
    if (found->mode == command::Mode::Sync) {
        run_command(request, *found, m_state, read);
        return true;
    }
    // The task owns the request; if the runtime drops it unrun, the responder
    // still answers when the task is destroyed.
    auto owned = std::make_shared<command::CommandRequest>(std::move(request));
    const ManagedState* state = &m_state;
    auto run = [owned, found, state, read] { run_command(*owned, *found, *state, read); };
    switch (found->mode) {
        case command::Mode::Waiting:
            m_runtime.spawn_waiting(std::move(run));
            break;
        case command::Mode::InOrder:
            // One line for every command of the mode, whatever its name: a read
            // sent after a save of the same document queues behind that save.
            // The call's passage ends once its body has queued its work (or
            // with the body, dropped unrun).
            m_in_order.post("in order", m_runtime.async_executor(),
                            [run = std::move(run),
                             place = std::make_shared<PassageGate::Passage>(std::move(place))] {
                                run();
                                place->end();
                            });
            break;
        case command::Mode::Sync:
        case command::Mode::Async:
            m_runtime.spawn(std::move(run));
            break;
    }
    return true;
}

}  // namespace tolvane::app
