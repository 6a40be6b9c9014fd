/*
 * Guards a deliver function with an atomic flag that is set once and never cleared. The destructor
 * answers through the same answer() as callers do, so a dropped reply arrives as an ordinary
 * error.
 */
#include "shell/reply_once.hpp"

namespace tolvane::shell {

ReplyOnce::ReplyOnce(Deliver deliver, Unanswered kind, std::string unanswered)
    : m_deliver(std::move(deliver)), m_unanswered_kind(kind), m_unanswered(std::move(unanswered)) {}

std::shared_ptr<ReplyOnce> ReplyOnce::create(Deliver deliver, std::string unanswered_text) {
    return std::shared_ptr<ReplyOnce>(
        new ReplyOnce(std::move(deliver), Unanswered::Text, std::move(unanswered_text)));
}

std::shared_ptr<ReplyOnce> ReplyOnce::for_command(Deliver deliver, std::string_view command) {
    return std::shared_ptr<ReplyOnce>(
        new ReplyOnce(std::move(deliver), Unanswered::CommandName, std::string(command)));
}

ReplyOnce::~ReplyOnce() {
    if (m_answered.load()) return;
    if (m_unanswered_kind == Unanswered::CommandName) {
        m_unanswered = "command " + m_unanswered + " ended without an answer";
    }
    answer(std::unexpected(std::move(m_unanswered)));
}

bool ReplyOnce::answer(CommandReply outcome) {
    // The exchange tests and sets the flag in one step, so of two threads answering at once just
    // one goes on to deliver.
    if (m_answered.exchange(true)) return false;
    m_deliver(std::move(outcome));
    return true;
}

// The captured reference holds off the destructor's answer until the last copy of the callback is
// gone.
ReplyCallback ReplyOnce::callback(const std::shared_ptr<ReplyOnce>& reply) {
    return [reply](CommandReply outcome) { reply->answer(std::move(outcome)); };
}

}  // namespace tolvane::shell
