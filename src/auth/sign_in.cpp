#include "auth/sign_in.hpp"

#include <mutex>
#include <string>
#include <utility>
#include <variant>

#include "auth/account_conversion.hpp"
#include "auth/auth_events.hpp"
#include "auth/auth_log.hpp"
#include "auth/auth_status.hpp"
#include "auth/cloud_messages.hpp"
#include "auth/cloud_request.hpp"
#include "auth/crash_report_user.hpp"
#include "auth/known_user.hpp"
#include "auth/refresh_loop.hpp"
#include "auth/token_store.hpp"

namespace tolvane::auth {
namespace {

enum class Flow { SignIn, Registration };

struct FlowWords {
    std::string_view path;
    std::string_view refusal_fallback;
    std::string_view failed_code;
};

FlowWords words_of(Flow flow) {
    if (flow == Flow::SignIn) return {"/v1/auth/login", "Login failed", "LOGIN_FAILED"};
    return {"/v1/auth/signup", "Registration failed", "REGISTER_FAILED"};
}

// operation_lock for the whole operation, taken without waiting.
TextResult<std::unique_lock<std::mutex>> enter(AuthState& state) {
    std::unique_lock lock(state.operation_lock, std::try_to_lock);
    if (!lock.owns_lock()) {
        return std::unexpected<std::string>("Authentication operation already in progress");
    }
    if (state.initializing.get()) {
        return std::unexpected<std::string>("Please wait for initialization to complete");
    }
    return lock;
}

// The refusal's text is the command's error and the AuthError's.
std::unexpected<std::string> refused(Flow flow, std::string_view email,
                                     const http::Response& response) {
    const FlowWords words = words_of(flow);
    std::string message = refusal_message(response.body, words.refusal_fallback);
    auth_log("ERROR", words.failed_code,
             "email=" + mask_email(email) + ", status=" + std::to_string(response.status) +
                 ", error=" + message);
    emit_auth_event(AuthError{message});
    return std::unexpected(std::move(message));
}

KindedResult<http::Response> post(AuthState& state, Flow flow, const auto& body) {
    auto url = cloud_url(state.config, words_of(flow).path);
    if (!url) return std::unexpected(std::move(url.error()));
    return post_json_request(state.http_client, *url, body, state.config.long_timeout_ms);
}

// What sign-in and registration share once the cloud handed out a pair.
TextResult<User> keep_account(AuthState& state, Flow flow, SignedInAccount account,
                              const AccountPlaces& places) {
    if (auto written = write_stored_tokens(account.tokens, places.app_dir); !written) {
        auth_log("ERROR", "TOKEN_SAVE_FAILED", written.error());
        return std::unexpected<std::string>("Failed to save authentication tokens");
    }
    User& user = account.user;
    remember_user(places.app_dir, user);
    if (flow == Flow::SignIn) {
        auth_log(
            "INFO", "LOGIN_SUCCESS",
            "userId=" + user.id + ", pending_deletion=" + user.pending_deletion.value_or("none"));
    } else {
        auth_log("INFO", "REGISTER_SUCCESS", "userId=" + user.id);
    }
    state.current_user.exchange(user);
    set_crash_report_user(user.id);
    // An account pending deletion signs in quietly; the interface learns of it from the result.
    if (flow == Flow::Registration || !user.pending_deletion) emit_auth_event(UserLoggedIn{user});
    set_auth_status(state, AuthStatus::SignedIn);
    // Already running (signed in again): the one loop reads the new pair at its next cycle.
    spawn_refresh_loop(state, places);
    return std::move(user);
}

KindedResult<User> sign_in_exchange(AuthState& state, std::string_view email,
                                    const SecretText& password, const AccountPlaces& places) {
    auto response = TRY(post(state, Flow::SignIn, LoginBody{std::string(email), password}));
    if (!response.is_success()) return refused(Flow::SignIn, email, response);
    auto answer = read_auth_response(response.body);
    if (!answer) {
        return std::unexpected("Failed to parse login response: " + answer.error().display());
    }
    auto account = TRY(account_from_auth_response(std::move(*answer), state.config,
                                                  local_part(email), places.clock));
    return keep_account(state, Flow::SignIn, std::move(account), places);
}

KindedResult<User> register_exchange(AuthState& state, const SignupBody& body,
                                     const AccountPlaces& places) {
    auto response = TRY(post(state, Flow::Registration, body));
    if (!response.is_success()) return refused(Flow::Registration, body.email, response);
    auto answer = TRY(read_registration_answer(response.body));
    if (auto* sessionless = std::get_if<SessionlessRegistration>(&answer)) {
        emit_auth_event(AuthError{sessionless->message});
        return std::unexpected(std::move(sessionless->message));
    }
    auto account = TRY(account_from_auth_response(std::move(std::get<CloudAuthResponse>(answer)),
                                                  state.config, body.name, places.clock));
    return keep_account(state, Flow::Registration, std::move(account), places);
}

// Runs `exchange` between AuthLoadingStart and AuthLoadingEnd.
template <class Exchange>
KindedResult<User> with_loading_events(Exchange&& exchange) {
    emit_auth_event(AuthLoadingStart{});
    KindedResult<User> result = exchange();
    emit_auth_event(AuthLoadingEnd{});
    return result;
}

}  // namespace

KindedResult<User> sign_in(AuthState& state, std::string_view email, const SecretText& password,
                           const AccountPlaces& places) {
    auto held = TRY(enter(state));
    auth_log("INFO", "LOGIN_ATTEMPT", "email=" + mask_email(email));
    return with_loading_events([&] { return sign_in_exchange(state, email, password, places); });
}

KindedResult<User> register_account(AuthState& state, std::string_view email,
                                    const SecretText& password, std::string_view name,
                                    bool agreements_accepted, const AccountPlaces& places) {
    auto held = TRY(enter(state));
    auth_log("INFO", "REGISTER_ATTEMPT", "email=" + mask_email(email));
    const SignupBody body{agreements_accepted, std::string(email), std::string(name), password};
    return with_loading_events([&] { return register_exchange(state, body, places); });
}

}  // namespace tolvane::auth
