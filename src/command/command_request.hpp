#pragma once
// One interface call as the shell hands it to the dispatcher: the command
// name, the arguments as JSON text (one object, camelCase keys) and the reply
// channel, which answers exactly once.
//
// Threads: a request is owned by one thread at a time and moved, never copied.

#include <memory>
#include <string>
#include <string_view>

#include "infra/rejection.hpp"

namespace tolvane::command {

// The shell's side of the reply: resolve with JSON text, or reject with a
// message that the shell delivers as a JSON string, beside its kind when it
// has one.
class ReplyChannel {
public:
    virtual ~ReplyChannel() = default;
    virtual void resolve(std::string json_text) = 0;
    virtual void reject(Rejection rejection) = 0;
};

// Owns the reply channel and answers through it exactly once. A responder
// destroyed without having answered (a body that escaped every guard, a task
// dropped unrun) rejects the call, so the interface never waits forever.
class Responder {
public:
    Responder() = default;
    explicit Responder(std::unique_ptr<ReplyChannel> channel) : m_channel(std::move(channel)) {}
    Responder(Responder&&) noexcept = default;
    Responder& operator=(Responder&&) noexcept = default;
    ~Responder();

    void resolve(std::string json_text);
    void reject(Rejection rejection);
    bool answered() const { return m_channel == nullptr; }

private:
    std::unique_ptr<ReplyChannel> m_channel;
};

struct CommandRequest {
    std::string name;
    std::string arguments;  // JSON text; anything but an object has no keys
    Responder responder;
};

}  // namespace tolvane::command
