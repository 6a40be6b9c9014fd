#pragma once
// Calls one declared command through its wrapper on the calling thread, as
// the dispatcher runs a synchronous command, and returns its reply. Header
// only: a suite that includes it links the module whose table it calls.

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "command/command.hpp"
#include "command/command_request.hpp"
#include "infra/managed_state.hpp"

namespace tolvane::testing {

struct CommandReply {
    bool ok = false;
    std::string text;               // the JSON text, or the rejection message
    std::optional<ErrorKind> kind;  // the rejection's kind, when it has one
    int count = 0;                  // answers received; exactly one is right
};

class CapturingChannel final : public command::ReplyChannel {
public:
    explicit CapturingChannel(CommandReply& reply) : m_reply(reply) {}
    void resolve(std::string json_text) override { record(true, std::move(json_text), {}); }
    void reject(Rejection rejection) override {
        record(false, std::move(rejection.message), rejection.kind);
    }

private:
    void record(bool ok, std::string text, std::optional<ErrorKind> kind) {
        m_reply.ok = ok;
        m_reply.text = std::move(text);
        m_reply.kind = kind;
        ++m_reply.count;
    }
    CommandReply& m_reply;
};

inline CommandReply call_command(const command::Command& declared, std::string arguments,
                                 const ManagedState& state = {}) {
    CommandReply reply;
    command::CommandRequest request{std::string(declared.name), std::move(arguments),
                                    command::Responder(std::make_unique<CapturingChannel>(reply))};
    declared.wrapper(request, declared, state);
    return reply;
}

inline const command::Command& command_named(std::span<const command::Command> table,
                                             std::string_view name) {
    for (const command::Command& declared : table) {
        if (declared.name == name) return declared;
    }
    throw std::invalid_argument("no command " + std::string(name) + " in the table");
}

}  // namespace tolvane::testing
