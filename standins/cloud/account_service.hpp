#pragma once
// The account routes of the cloud stand-in: registration, sign-in, refresh,
// sign-out and the current user. Each takes the request as the server read it
// and gives the whole answer; the token answers and the current-user answer
// are 200, refusals carry {"error":{"message":…}}:
//
//   400  a body that is not the route's request, an address without "@", an
//        empty password, agreements not accepted (registration)
//   401  wrong e-mail or password; a refresh token unknown, reused or expired
//        (no reason is given away beyond the message); a missing, unknown or
//        expired bearer token
//   409  registration of an e-mail address already taken
//   500  the data file could not be written
//
// Sign-out answers 204 and ends the session of its bearer token.
//
// Threads: any; one lock serialises the accounts and tokens. `clock` must
// outlive the service.

#include <mutex>
#include <optional>
#include <string>

#include "cloud/account_book.hpp"
#include "cloud/token_book.hpp"
#include "shared/exchange.hpp"

namespace tolvane::standins::cloud {

class AccountService {
public:
    AccountService(AccountBook accounts, TokenBook tokens);

    StandinReply signup(const StandinRequest& request);
    StandinReply login(const StandinRequest& request);
    StandinReply refresh(const StandinRequest& request);
    StandinReply logout(const StandinRequest& request);
    StandinReply me(const StandinRequest& request);

    // The user whose live access token the request carries as its bearer, for
    // the routes of the other services.
    std::optional<std::string> bearer_user(const StandinRequest& request);

private:
    StandinReply token_answer(const Account& account, const IssuedTokens& tokens) const;

    std::mutex m_mutex;
    AccountBook m_accounts;
    TokenBook m_tokens;
};

}  // namespace tolvane::standins::cloud
