#pragma once
// Hands the shell's application commands to the dispatcher. The dispatcher
// answers a name that selects no command itself; the shell wants such a call
// back unanswered (handle() false) so that it answers it, so an answer given
// inside dispatch() is held until dispatch() says whether the call was taken,
// and dropped when it was not. A call that begins to arrive holds its place
// among the documents' work (project::arriving_calls) until the dispatcher has
// put its work in the order.
//
// Threads: handle() on the main thread; answers from any thread.

#include "app/dispatcher.hpp"
#include "shell/command_handler.hpp"

namespace tolvane::app {

class ShellCommandBridge final : public shell::CommandHandler {
public:
    explicit ShellCommandBridge(Dispatcher& dispatcher) : m_dispatcher(dispatcher) {}

    bool handle(std::string_view name, shell::CallArguments& arguments,
                shell::ReplyCallback reply) override;
    PassageGate::Passage call_arriving() override;

private:
    Dispatcher& m_dispatcher;
};

}  // namespace tolvane::app
