#pragma once
// The answer of one interface call, delivered exactly once. The first
// answer() wins and later ones return false; when the last reference dies
// unanswered, the call is answered with `unanswered_text`, so a dropped reply
// (a cancelled task, a lost callback) never leaves the interface waiting.
// for_command() answers it "command <name> ended without an answer", a text
// made only when a call does end so.
//
// Threads: answer() and the callbacks from any thread; `deliver` runs on the
// thread of the winning answer (the shell's deliver posts to the main thread).

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/command_handler.hpp"

namespace tolvane::shell {

class ReplyOnce {
public:
    using Deliver = std::function<void(CommandReply)>;

    static std::shared_ptr<ReplyOnce> create(Deliver deliver, std::string unanswered_text);
    static std::shared_ptr<ReplyOnce> for_command(Deliver deliver, std::string_view command);
    ~ReplyOnce();
    ReplyOnce(const ReplyOnce&) = delete;
    ReplyOnce& operator=(const ReplyOnce&) = delete;

    bool answer(CommandReply outcome);
    // A callback for a CommandHandler; it keeps this reply alive.
    static ReplyCallback callback(const std::shared_ptr<ReplyOnce>& reply);

private:
    enum class Unanswered { Text, CommandName };
    ReplyOnce(Deliver deliver, Unanswered kind, std::string unanswered);

    Deliver m_deliver;
    Unanswered m_unanswered_kind;
    std::string m_unanswered;  // the text, or the name it is made from
    std::atomic<bool> m_answered{false};
};

}  // namespace tolvane::shell
