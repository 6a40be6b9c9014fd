/*
 * Answers the account requests by combining two books: one finds accounts, the other issues,
 * rotates and closes their sessions. Handlers with a JSON body parse it before locking, then hold
 * the one mutex across all their work on both books, so no other request comes between a lookup
 * and the change based on it. Signup, login and refresh end in the same token answer.
 */
#include "cloud/account_service.hpp"

#include <utility>

#include "cloud/cloud_messages.hpp"
#include "cloud/cloud_refusal.hpp"
#include "infra/uuid.hpp"

namespace tolvane::standins::cloud {

namespace {

// The token after "Bearer ", or empty when the header is missing or of another scheme.
std::string_view bearer_token(const StandinRequest& request) {
    constexpr std::string_view SCHEME = "Bearer ";
    auto header = request.header("Authorization");
    // The scheme is matched with its case and its single space, so "bearer abc" counts as no
    // token.
    if (!header || !header->starts_with(SCHEME)) return {};
    return header->substr(SCHEME.size());
}

std::string refusal_message(RefreshRefusal refusal) {
    switch (refusal) {
        case RefreshRefusal::Unknown:
            return "Invalid refresh token";
        case RefreshRefusal::Reused:
            return "Refresh token already used";
        case RefreshRefusal::Expired:
            return "Refresh token expired";
    }
    // The switch covers each refusal and has no default; a new enumerator needs its own case,
    // since reaching this line is undefined behaviour.
    std::unreachable();
}

// An empty name is sent as an absent one.
CloudUserResponse user_of(const Account& account) {
    return {account.id, account.email,
            account.name.empty() ? std::nullopt : std::optional(account.name)};
}

}  // namespace

AccountService::AccountService(AccountBook accounts, TokenBook tokens)
    : m_accounts(std::move(accounts)), m_tokens(std::move(tokens)) {}

StandinReply AccountService::token_answer(const Account& account,
                                          const IssuedTokens& tokens) const {
    CloudAuthResponse answer{tokens.access_token, tokens.refresh_token, tokens.expires_in,
                             tokens.expires_at,   user_of(account),     std::nullopt};
    // An account scheduled for deletion still gets tokens; the answer adds both dates so the
    // client can tell.
    if (account.deletion) {
        answer.deletion =
            CloudDeletionInfo{true, account.deletion->deleted_at, account.deletion->purge_after};
    }
    return StandinReply::json(200, json::to_text(answer));
}

// The checks run in a fixed order and the first failure decides the answer: a body with neither
// agreements nor password is refused for the agreements.
StandinReply AccountService::signup(const StandinRequest& request) {
    auto body = json::from_text<SignupRequest>(request.body);
    if (!body) return bad_body();
    if (!body->agreements_accepted) return refusal(400, "The agreements must be accepted");
    if (body->email.find('@') == std::string::npos) return refusal(400, "Invalid email address");
    if (body->password.empty()) return refusal(400, "Password is required");

    // Held from the duplicate check through the add, as the book leaves that check to its caller.
    // Two signups with the same address therefore cannot both succeed.
    std::lock_guard lock(m_mutex);
    if (m_accounts.find_by_email(body->email)) {
        return refusal(409, "An account with this email already exists");
    }
    Account account{uuid_v4(), body->email, body->name, hash_password(body->password),
                    std::nullopt};
    // The account is saved before a session is opened, so a failed write hands out no tokens.
    if (!m_accounts.add(account)) return refusal(500, "Could not save the account");
    return token_answer(account, m_tokens.open_session(account.id));
}

StandinReply AccountService::login(const StandinRequest& request) {
    auto body = json::from_text<LoginRequest>(request.body);
    if (!body) return bad_body();

    std::lock_guard lock(m_mutex);
    auto account = m_accounts.find_by_email(body->email);
    // An unknown address and a wrong password get the same answer, which does not tell the client
    // which one was wrong.
    if (!account || !password_matches(account->password, body->password)) {
        return refusal(401, "Invalid login credentials");
    }
    return token_answer(*account, m_tokens.open_session(account->id));
}

StandinReply AccountService::refresh(const StandinRequest& request) {
    auto body = json::from_text<RefreshRequest>(request.body);
    if (!body) return bad_body();

    std::lock_guard lock(m_mutex);
    // The token book decides first and names the user; the account is then looked up by that id,
    // so the answer carries its current details.
    auto tokens = m_tokens.rotate(body->refresh_token);
    if (!tokens) return refusal(401, refusal_message(tokens.error()));
    auto account = m_accounts.find_by_id(tokens->user_id);
    // Tokens whose user is not in the book are not sent; the client sees the wording for an
    // unknown token.
    if (!account) return refusal(401, "Invalid refresh token");
    return token_answer(*account, *tokens);
}

StandinReply AccountService::logout(const StandinRequest& request) {
    std::lock_guard lock(m_mutex);
    // A missing or foreign header arrives here as an empty token, and the token book's refusal
    // covers that case too.
    if (!m_tokens.close_session(bearer_token(request))) return bad_bearer();
    return {204, {}, {}};
}

StandinReply AccountService::me(const StandinRequest& request) {
    std::lock_guard lock(m_mutex);
    auto user_id = m_tokens.user_of(bearer_token(request));
    // An unknown token and a token without an account both end as no account, and so in the same
    // refusal.
    auto account = user_id ? m_accounts.find_by_id(*user_id) : std::nullopt;
    if (!account) return bad_bearer();
    MeResponse answer{user_of(*account), std::nullopt};
    if (account->deletion) answer.deletion = MeDeletion{true, account->deletion->purge_after};
    return StandinReply::json(200, json::to_text(answer));
}

// Takes the lock itself and the mutex is not passed on, so the handlers that already hold it query
// the token book directly.
std::optional<std::string> AccountService::bearer_user(const StandinRequest& request) {
    std::lock_guard lock(m_mutex);
    return m_tokens.user_of(bearer_token(request));
}

}  // namespace tolvane::standins::cloud
