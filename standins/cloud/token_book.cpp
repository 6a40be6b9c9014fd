#include "cloud/token_book.hpp"

#include "infra/crypto/base64.hpp"
#include "infra/crypto/digest.hpp"
#include "infra/crypto/random_bytes.hpp"

namespace tolvane::standins::cloud {

namespace {

std::string new_token(std::string_view prefix) {
    auto bytes = crypto::random_bytes<32>();
    return std::string(prefix) + crypto::base64_encode(crypto::digest_bytes(bytes));
}

}  // namespace

TokenBook::TokenBook(TokenLifetimes lifetimes, const Clock& clock)
    : m_lifetimes(lifetimes), m_clock(clock) {}

std::int64_t TokenBook::now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(m_clock.now().time_since_epoch())
        .count();
}

IssuedTokens TokenBook::open_session(std::string user_id) {
    std::uint64_t id = m_next_session++;
    m_sessions[id].user_id = std::move(user_id);
    return issue(id);
}

IssuedTokens TokenBook::issue(std::uint64_t session_id) {
    Session& session = m_sessions.at(session_id);
    m_by_access.erase(session.access_token);
    if (m_by_refresh.erase(session.refresh_token) > 0) {
        m_retired_refresh[session.refresh_token] = session_id;
    }
    session.access_token = new_token("at_");
    session.access_expiry = now() + m_lifetimes.access.count();
    session.refresh_token = new_token("rt_");
    session.refresh_expiry = now() + m_lifetimes.refresh.count();
    m_by_access[session.access_token] = session_id;
    m_by_refresh[session.refresh_token] = session_id;
    return {session.user_id, session.access_token, session.refresh_token,
            static_cast<std::uint64_t>(m_lifetimes.access.count()),
            static_cast<std::uint64_t>(session.access_expiry)};
}

void TokenBook::end(std::uint64_t session_id) {
    auto found = m_sessions.find(session_id);
    if (found == m_sessions.end()) return;
    m_by_access.erase(found->second.access_token);
    m_by_refresh.erase(found->second.refresh_token);
    m_sessions.erase(found);
}

std::expected<IssuedTokens, RefreshRefusal> TokenBook::rotate(std::string_view refresh_token) {
    if (auto retired = m_retired_refresh.find(refresh_token); retired != m_retired_refresh.end()) {
        end(retired->second);
        return std::unexpected(RefreshRefusal::Reused);
    }
    auto found = m_by_refresh.find(refresh_token);
    if (found == m_by_refresh.end()) return std::unexpected(RefreshRefusal::Unknown);
    std::uint64_t session_id = found->second;
    if (m_sessions.at(session_id).refresh_expiry <= now()) {
        end(session_id);
        return std::unexpected(RefreshRefusal::Expired);
    }
    return issue(session_id);
}

const TokenBook::Session* TokenBook::live_by_access(std::string_view access_token) const {
    auto found = m_by_access.find(access_token);
    if (found == m_by_access.end()) return nullptr;
    const Session& session = m_sessions.at(found->second);
    return session.access_expiry > now() ? &session : nullptr;
}

std::optional<std::string> TokenBook::user_of(std::string_view access_token) const {
    const Session* session = live_by_access(access_token);
    if (!session) return std::nullopt;
    return session->user_id;
}

bool TokenBook::close_session(std::string_view access_token) {
    if (!live_by_access(access_token)) return false;
    end(m_by_access.find(access_token)->second);
    return true;
}

}  // namespace tolvane::standins::cloud
