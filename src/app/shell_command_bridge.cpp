/*
 * Wraps each shell call in a request for the dispatcher and routes its answer back. The channel
 * given to the dispatcher and handle() share one PendingAnswer: until handle() records what
 * dispatch() said, an answer is parked there, and afterwards the channel delivers or drops it
 * itself. The mutex orders the two, so an answer racing with the end of dispatch() takes one path
 * or the other.
 */
#include "app/shell_command_bridge.hpp"

#include <memory>
#include <mutex>
#include <optional>

#include "project/document_order.hpp"

namespace tolvane::app {
namespace {

// Held by shared pointer because an answer may come after handle() has returned.
struct PendingAnswer {
    std::mutex mutex;
    bool decided = false;  // dispatch() has returned
    bool taken = false;    // ... and took the call
    std::optional<shell::CommandReply> held;
    shell::ReplyCallback reply;
};

class BridgeChannel final : public command::ReplyChannel {
public:
    explicit BridgeChannel(std::shared_ptr<PendingAnswer> pending)
        : m_pending(std::move(pending)) {}
    void resolve(std::string json_text) override {
        answer(shell::CommandReply(std::move(json_text)));
    }
    void reject(Rejection rejection) override { answer(std::unexpected(std::move(rejection))); }

private:
    void answer(shell::CommandReply outcome) {
        std::unique_lock lock(m_pending->mutex);
        if (!m_pending->decided) {
            m_pending->held = std::move(outcome);
            return;
        }
        if (!m_pending->taken) return;
        // Unlocked first so that the shell's callback doesn't run under the mutex; `decided` and
        // `taken` no longer change by now.
        lock.unlock();
        m_pending->reply(std::move(outcome));
    }
    std::shared_ptr<PendingAnswer> m_pending;
};

}  // namespace

bool ShellCommandBridge::handle(std::string_view name, shell::CallArguments& arguments,
                                shell::ReplyCallback reply) {
    auto pending = std::make_shared<PendingAnswer>();
    pending->reply = std::move(reply);
    command::CommandRequest request{std::string(name), std::move(arguments.text),
                                    command::Responder(std::make_unique<BridgeChannel>(pending))};
    const bool taken =
        m_dispatcher.dispatch(std::move(request), arguments.read, std::move(arguments.place));
    // A call not taken leaves its arguments as they came.
    if (!taken) arguments.text = std::move(request.arguments);
    std::optional<shell::CommandReply> held;
    {
        std::lock_guard lock(pending->mutex);
        pending->decided = true;
        pending->taken = taken;
        // Taken under the same lock that records the verdict: a command that resolved inside a
        // dispatch() returning true is answered below, once the lock is gone.
        held = std::move(pending->held);
    }
    if (taken && held) pending->reply(std::move(*held));
    return taken;
}

PassageGate::Passage ShellCommandBridge::call_arriving() {
    return project::arriving_calls().open();
}

}  // namespace tolvane::app
