#include "shell/reply_once.hpp"

namespace tolvane::shell {

ReplyOnce::ReplyOnce(Deliver deliver, std::string unanswered_text)
    : m_deliver(std::move(deliver)), m_unanswered_text(std::move(unanswered_text)) {}

std::shared_ptr<ReplyOnce> ReplyOnce::create(Deliver deliver, std::string unanswered_text) {
    return std::shared_ptr<ReplyOnce>(
        new ReplyOnce(std::move(deliver), std::move(unanswered_text)));
}

ReplyOnce::~ReplyOnce() {
    answer(std::unexpected(std::move(m_unanswered_text)));
}

bool ReplyOnce::answer(CommandOutcome outcome) {
    if (m_answered.exchange(true)) return false;
    m_deliver(std::move(outcome));
    return true;
}

ReplyCallback ReplyOnce::callback(const std::shared_ptr<ReplyOnce>& reply) {
    return [reply](CommandOutcome outcome) { reply->answer(std::move(outcome)); };
}

}  // namespace tolvane::shell
