#pragma once
// The sessions the service has handed out. Each sign-in or registration opens
// a session with an access token, good until its expiry, and a refresh token
// that can be traded exactly once for a new pair. A refresh token presented a
// second time means it leaked: the session it belongs to ends, so its newest
// tokens stop working too. Sign-out ends the session of its access token.
//
// Expiries are whole seconds since 1970 on the injected clock; a token is
// expired from its expiry second on. Tokens are 32 random bytes in Base64,
// behind "at_" or "rt_".
//
// Threads: not safe; its owner serialises every call. `clock` must outlive it.

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "infra/clock.hpp"

namespace tolvane::standins::cloud {

struct TokenLifetimes {
    std::chrono::seconds access{3600};
    std::chrono::seconds refresh{7'776'000};
};

struct IssuedTokens {
    std::string user_id;
    std::string access_token;
    std::string refresh_token;
    std::uint64_t expires_in = 0;  // the access token's lifetime in seconds
    std::uint64_t expires_at = 0;  // the access token's expiry
};

enum class RefreshRefusal {
    Unknown,  // never issued, or its session has ended
    Reused,   // already traded once; the session is ended now
    Expired,
};

class TokenBook {
public:
    TokenBook(TokenLifetimes lifetimes, const Clock& clock);

    IssuedTokens open_session(std::string user_id);
    std::expected<IssuedTokens, RefreshRefusal> rotate(std::string_view refresh_token);
    // The user of a live, unexpired access token.
    std::optional<std::string> user_of(std::string_view access_token) const;
    // Ends the session of a live, unexpired access token; false when there is none.
    bool close_session(std::string_view access_token);

private:
    struct Session {
        std::string user_id;
        std::string access_token;
        std::int64_t access_expiry = 0;
        std::string refresh_token;
        std::int64_t refresh_expiry = 0;
    };

    std::int64_t now() const;
    IssuedTokens issue(std::uint64_t session_id);
    void end(std::uint64_t session_id);
    const Session* live_by_access(std::string_view access_token) const;

    TokenLifetimes m_lifetimes;
    const Clock& m_clock;
    std::uint64_t m_next_session = 1;
    std::map<std::uint64_t, Session> m_sessions;
    std::map<std::string, std::uint64_t, std::less<>> m_by_access;
    std::map<std::string, std::uint64_t, std::less<>> m_by_refresh;
    std::map<std::string, std::uint64_t, std::less<>> m_retired_refresh;
};

}  // namespace tolvane::standins::cloud
