#include "cloud/token_book.hpp"

#include "infra/atomic_write.hpp"
#include "infra/crypto/base64.hpp"
#include "infra/crypto/digest.hpp"
#include "infra/crypto/random_bytes.hpp"
#include "infra/file_bytes.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::standins::cloud {

namespace {

std::string new_token(std::string_view prefix) {
    auto bytes = crypto::random_bytes<32>();
    return std::string(prefix) + crypto::base64_encode(crypto::digest_bytes(bytes));
}

// What the book keeps of a token, so that neither it nor its file holds one.
std::string digest_of(std::string_view token) {
    return crypto::base64_encode(crypto::digest_bytes(crypto::sha256(token)));
}

}  // namespace

Result<TokenBook> TokenBook::open(TokenLifetimes lifetimes, const Clock& clock,
                                  std::optional<std::filesystem::path> data_file) {
    SessionFile kept;
    std::error_code ignored;
    if (data_file && std::filesystem::exists(*data_file, ignored)) {
        const std::string text = TRY(read_file_bytes(*data_file));
        kept = TRY(json::from_text<SessionFile>(text));
    }
    return TokenBook(lifetimes, clock, std::move(data_file), std::move(kept));
}

TokenBook::TokenBook(TokenLifetimes lifetimes, const Clock& clock,
                     std::optional<std::filesystem::path> data_file, SessionFile kept)
    : m_lifetimes(lifetimes),
      m_clock(clock),
      m_data_file(std::move(data_file)),
      m_next_session(kept.next_session) {
    for (KeptSession& session : kept.sessions) {
        m_by_access[session.access_digest] = session.id;
        m_by_refresh[session.refresh_digest] = session.id;
        m_sessions[session.id] = std::move(session);
    }
    for (RetiredRefresh& retired : kept.retired_refresh) {
        m_retired_refresh[std::move(retired.digest)] = retired.session;
    }
}

std::int64_t TokenBook::now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(m_clock.now().time_since_epoch())
        .count();
}

void TokenBook::keep() const {
    if (!m_data_file) return;
    SessionFile kept{m_next_session, {}, {}};
    for (const auto& [id, session] : m_sessions) kept.sessions.push_back(session);
    for (const auto& [digest, session] : m_retired_refresh) {
        kept.retired_refresh.push_back({digest, session});
    }
    (void)write_file_atomically(*m_data_file, json::to_pretty_text(kept));
}

IssuedTokens TokenBook::open_session(std::string user_id) {
    std::uint64_t id = m_next_session++;
    KeptSession& session = m_sessions[id];
    session.id = id;
    session.user_id = std::move(user_id);
    return issue(id);
}

IssuedTokens TokenBook::issue(std::uint64_t session_id) {
    KeptSession& session = m_sessions.at(session_id);
    m_by_access.erase(session.access_digest);
    if (m_by_refresh.erase(session.refresh_digest) > 0) {
        m_retired_refresh[session.refresh_digest] = session_id;
    }
    IssuedTokens issued{session.user_id, new_token("at_"), new_token("rt_"),
                        static_cast<std::uint64_t>(m_lifetimes.access.count()),
                        static_cast<std::uint64_t>(now() + m_lifetimes.access.count())};
    session.access_digest = digest_of(issued.access_token);
    session.access_expiry = static_cast<std::int64_t>(issued.expires_at);
    session.refresh_digest = digest_of(issued.refresh_token);
    session.refresh_expiry = now() + m_lifetimes.refresh.count();
    m_by_access[session.access_digest] = session_id;
    m_by_refresh[session.refresh_digest] = session_id;
    keep();
    return issued;
}

void TokenBook::end(std::uint64_t session_id) {
    auto found = m_sessions.find(session_id);
    if (found == m_sessions.end()) return;
    m_by_access.erase(found->second.access_digest);
    m_by_refresh.erase(found->second.refresh_digest);
    m_sessions.erase(found);
    keep();
}

std::expected<IssuedTokens, RefreshRefusal> TokenBook::rotate(std::string_view refresh_token) {
    const std::string digest = digest_of(refresh_token);
    if (auto retired = m_retired_refresh.find(digest); retired != m_retired_refresh.end()) {
        end(retired->second);
        return std::unexpected(RefreshRefusal::Reused);
    }
    auto found = m_by_refresh.find(digest);
    if (found == m_by_refresh.end()) return std::unexpected(RefreshRefusal::Unknown);
    std::uint64_t session_id = found->second;
    if (m_sessions.at(session_id).refresh_expiry <= now()) {
        end(session_id);
        return std::unexpected(RefreshRefusal::Expired);
    }
    return issue(session_id);
}

const KeptSession* TokenBook::live_by_access(std::string_view access_token) const {
    auto found = m_by_access.find(digest_of(access_token));
    if (found == m_by_access.end()) return nullptr;
    const KeptSession& session = m_sessions.at(found->second);
    return session.access_expiry > now() ? &session : nullptr;
}

std::optional<std::string> TokenBook::user_of(std::string_view access_token) const {
    const KeptSession* session = live_by_access(access_token);
    if (!session) return std::nullopt;
    return session->user_id;
}

bool TokenBook::close_session(std::string_view access_token) {
    const KeptSession* session = live_by_access(access_token);
    if (!session) return false;
    end(session->id);
    return true;
}

}  // namespace tolvane::standins::cloud
