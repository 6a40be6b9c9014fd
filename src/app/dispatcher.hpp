#pragma once
// The command dispatcher: finds a command by its exact name in the merged
// command table and moves the request into the command's wrapper.
// Synchronous commands run inside dispatch() on the calling (event-loop)
// thread; asynchronous ones are handed to the runtime's async pool at once
// and decode, run and reply there, and those that wait (Mode::Waiting) each
// to a thread of their own. Those that keep their order (Mode::InOrder) go to
// the async pool through one queue, so each is decoded and its body called
// (which queues its work) only once the body dispatched before it has returned.
//
// Every request gets exactly one reply:
// - a command answers through its wrapper (a body that throws is answered
//   with an error text);
// - a name that selects no command answers false and is rejected with
//   "command {name} not found".
//
// Threads: dispatch() may be called from any thread; the shell calls it on the
// event-loop thread.

#include "command/command_request.hpp"
#include "infra/keyed_queues.hpp"
#include "infra/managed_state.hpp"

namespace tolvane::ipc {
class CommandTable;
}

namespace tolvane {
class Runtime;
}

namespace tolvane::app {

class Dispatcher {
public:
    // The table, the state and the runtime outlive the dispatcher.
    Dispatcher(const ipc::CommandTable& commands, const ManagedState& state, Runtime& runtime)
        : m_commands(commands), m_state(state), m_runtime(runtime) {}

    // True when the name selected a command of the table.
    bool dispatch(command::CommandRequest request);

private:
    const ipc::CommandTable& m_commands;
    const ManagedState& m_state;
    Runtime& m_runtime;
    KeyedQueues m_in_order;
};

}  // namespace tolvane::app
