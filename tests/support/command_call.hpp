#pragma once
// Calls one declared command through its wrapper on the calling thread, as
// the dispatcher runs a synchronous command, and returns its reply (waiting
// for it when the body answers later). Header
// only: a suite that includes it links the module whose table it calls.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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
    std::string text;                   // the JSON text, or the rejection message
    std::optional<ErrorKind> kind;      // the rejection's kind, when it has one
    std::optional<std::string> record;  // a refusal's record
    int count = 0;                      // answers received; exactly one is right

    void answered(std::string json_text) {
        ok = true;
        text = std::move(json_text);
        ++count;
    }
    void rejected(Rejection rejection) {
        ok = false;
        text = std::move(rejection.message);
        kind = rejection.kind;
        record = std::move(rejection.record);
        ++count;
    }
};

class CapturingChannel final : public command::ReplyChannel {
public:
    explicit CapturingChannel(CommandReply& reply) : m_reply(reply) {}
    void resolve(std::string json_text) override { m_reply.answered(std::move(json_text)); }
    void reject(Rejection rejection) override { m_reply.rejected(std::move(rejection)); }

private:
    CommandReply& m_reply;
};

// The reply of a body that answers later, from the thread that finishes its work.
class LaterReply {
public:
    class Channel final : public command::ReplyChannel {
    public:
        explicit Channel(std::shared_ptr<LaterReply> owner) : m_owner(std::move(owner)) {}
        void resolve(std::string json_text) override {
            m_owner->record([&](CommandReply& reply) { reply.answered(std::move(json_text)); });
        }
        void reject(Rejection rejection) override {
            m_owner->record([&](CommandReply& reply) { reply.rejected(std::move(rejection)); });
        }

    private:
        std::shared_ptr<LaterReply> m_owner;
    };

    // The reply once there is one, or none (count 0) after `timeout`.
    CommandReply awaited(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        m_ready.wait_for(lock, timeout, [this] { return m_reply.count > 0; });
        return m_reply;
    }

private:
    template <class Fill>
    void record(Fill fill) {
        {
            std::lock_guard lock(m_mutex);
            fill(m_reply);
        }
        m_ready.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_ready;
    CommandReply m_reply;
};

// A body that answers later (command::Deferred) is waited for, up to a minute.
inline CommandReply call_command(const command::Command& declared, std::string arguments,
                                 const ManagedState& state = {}) {
    auto reply = std::make_shared<LaterReply>();
    command::CommandRequest request{
        std::string(declared.name), std::move(arguments),
        command::Responder(std::make_unique<LaterReply::Channel>(reply))};
    declared.wrapper(request, declared, state);
    return reply->awaited(std::chrono::minutes(1));
}

inline const command::Command& command_named(std::span<const command::Command> table,
                                             std::string_view name) {
    for (const command::Command& declared : table) {
        if (declared.name == name) return declared;
    }
    throw std::invalid_argument("no command " + std::string(name) + " in the table");
}

}  // namespace tolvane::testing
