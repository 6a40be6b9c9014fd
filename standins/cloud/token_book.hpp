#pragma once
// The sessions the service has handed out. Each sign-in or registration opens
// a session with an access token, good until its expiry, and a refresh token
// that can be traded exactly once for a new pair. A refresh token presented a
// second time means it leaked: the session it belongs to ends, so its newest
// tokens stop working too. Sign-out ends the session of its access token.
//
// Expiries are whole seconds since 1970 on the injected clock; a token is
// expired from its expiry second on. Tokens are 32 random bytes in Base64,
// behind "at_" or "rt_". The book holds only their SHA-256 digests.
//
// With a data file the sessions outlive the stand-in, as a real service's do:
// read when it starts and rewritten (atomically) after each change. The file:
// {"next_session":…,"sessions":[{"id":…,"user_id":…,"access_digest":…,
// "access_expiry":…,"refresh_digest":…,"refresh_expiry":…}],"retired_refresh":
// [{"digest":…,"session":…}]}, each digest in Base64. A change the file could
// not take still holds until the stand-in ends.
//
// Threads: not safe; its owner serialises every call. `clock` must outlive it.

#include <boost/describe/class.hpp>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/clock.hpp"
#include "infra/result.hpp"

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

struct KeptSession {
    std::uint64_t id = 0;
    std::string user_id;
    std::string access_digest;
    std::int64_t access_expiry = 0;
    std::string refresh_digest;
    std::int64_t refresh_expiry = 0;
};
BOOST_DESCRIBE_STRUCT(KeptSession, (),
                      (id, user_id, access_digest, access_expiry, refresh_digest, refresh_expiry))

struct RetiredRefresh {
    std::string digest;
    std::uint64_t session = 0;
};
BOOST_DESCRIBE_STRUCT(RetiredRefresh, (), (digest, session))

struct SessionFile {
    std::uint64_t next_session = 1;
    std::vector<KeptSession> sessions;
    std::vector<RetiredRefresh> retired_refresh;
};
BOOST_DESCRIBE_STRUCT(SessionFile, (), (next_session, sessions, retired_refresh))

class TokenBook {
public:
    // Errors: the IoError of reading an existing data file, or the JsonError of
    // a file that does not hold the sessions. A missing file is an empty book.
    static Result<TokenBook> open(TokenLifetimes lifetimes, const Clock& clock,
                                  std::optional<std::filesystem::path> data_file);

    IssuedTokens open_session(std::string user_id);
    std::expected<IssuedTokens, RefreshRefusal> rotate(std::string_view refresh_token);
    // The user of a live, unexpired access token.
    std::optional<std::string> user_of(std::string_view access_token) const;
    // Ends the session of a live, unexpired access token; false when there is none.
    bool close_session(std::string_view access_token);

private:
    TokenBook(TokenLifetimes lifetimes, const Clock& clock,
              std::optional<std::filesystem::path> data_file, SessionFile kept);

    std::int64_t now() const;
    IssuedTokens issue(std::uint64_t session_id);
    void end(std::uint64_t session_id);
    const KeptSession* live_by_access(std::string_view access_token) const;
    void keep() const;

    TokenLifetimes m_lifetimes;
    const Clock& m_clock;
    std::optional<std::filesystem::path> m_data_file;
    std::uint64_t m_next_session = 1;
    // Each index is keyed by a token's digest.
    std::map<std::uint64_t, KeptSession> m_sessions;
    std::map<std::string, std::uint64_t, std::less<>> m_by_access;
    std::map<std::string, std::uint64_t, std::less<>> m_by_refresh;
    std::map<std::string, std::uint64_t, std::less<>> m_retired_refresh;
};

}  // namespace tolvane::standins::cloud
