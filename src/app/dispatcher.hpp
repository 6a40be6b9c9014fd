#pragma once
// The command dispatcher: finds a command by its exact name in the merged
// command table and moves the request into the command's wrapper.
// A request may come with its arguments still unread (the caller's whole
// message and the reader that takes the arguments out of it): they are read
// where the command runs, before its wrapper, and a message the reader refuses
// is answered with the refusal.
// Synchronous commands run inside dispatch() on the calling (event-loop)
// thread; asynchronous ones are handed to the runtime's async pool at once
// and decode, run and reply there, and those that wait (Mode::Waiting) each
// to a thread of their own. Those that keep their order (Mode::InOrder) go to
// the async pool through one queue, so each is decoded and its body called
// (which queues its work) only once the body dispatched before it has returned.
// A request may come with the passage its call has held since it began to
// arrive (infra/passage_gate.hpp): it ends once the command's body has been
// called, so for Mode::InOrder once its work has its place in the order.
//
// Every request gets exactly one reply:
// - a command answers through its wrapper (a body that throws is answered
//   with an error text);
// - a name that selects no command answers false and is rejected with
//   "command {name} not found"; the request's arguments are then left in it.
// What a long call used is given back once it has answered (long_call_memory).
//
// Threads: dispatch() may be called from any thread; the shell calls it on the
// event-loop thread.

#include <string>

#include "command/command_request.hpp"
#include "infra/keyed_queues.hpp"
#include "infra/managed_state.hpp"
#include "infra/passage_gate.hpp"
#include "infra/result.hpp"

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

    // Turns a request's arguments, the caller's whole message, into the
    // arguments' text in place; the error is the message's refusal.
    using ArgumentsReader = TextResult<void> (*)(std::string& message);

    // True when the name selected a command of the table, which then owns
    // the request.
    bool dispatch(command::CommandRequest&& request, ArgumentsReader read = nullptr,
                  PassageGate::Passage place = {});

private:
    const ipc::CommandTable& m_commands;
    const ManagedState& m_state;
    Runtime& m_runtime;
    KeyedQueues m_in_order;
};

}  // namespace tolvane::app
