// The account module's command table. The bodies bind the token commands and
// the account flows to the application directory and the real clock, and the
// background refresh to a thread of its own.

#include "auth/commands.hpp"

#include "auth/api_request.hpp"
#include "auth/connectivity_check.hpp"
#include "auth/session_restore.hpp"
#include "auth/sign_in.hpp"
#include "auth/sign_out.hpp"
#include "auth/token_commands.hpp"
#include "auth/token_refresh.hpp"
#include "command/routed.hpp"
#include "infra/paths.hpp"

namespace tolvane::auth {
namespace {

using command::managed;
using command::Mode;
using command::routed;
using command::Secrecy;

TextResult<void> save_auth_tokens(const AuthTokens& tokens) {
    return token_commands::save_auth_tokens(tokens, paths::app_data_dir(), system_clock());
}
TextResult<std::optional<AuthTokens>> get_auth_tokens() {
    return token_commands::get_auth_tokens(paths::app_data_dir(), system_clock());
}
TextResult<void> delete_auth_tokens() {
    return token_commands::delete_auth_tokens(paths::app_data_dir());
}
TextResult<bool> check_has_valid_tokens() {
    return token_commands::check_has_valid_tokens(paths::app_data_dir(), system_clock());
}

KindedResult<User> auth_login(std::string_view email, const SecretText& password,
                              AuthState& state) {
    return sign_in(state, email, password, application_places());
}
KindedResult<User> auth_register(std::string_view email, const SecretText& password,
                                 std::string_view name, bool agreements_accepted,
                                 AuthState& state) {
    return register_account(state, email, password, name, agreements_accepted,
                            application_places());
}
TextResult<void> auth_logout(AuthState& state) {
    return sign_out(state, paths::app_data_dir());
}
TextResult<bool> auth_refresh_token(AuthState& state) {
    auto outcome = TRY(refresh_tokens(state, application_places()));
    return refresh_outcome_to_bool(outcome);
}
TextResult<std::optional<User>> auth_initialize(AuthState& state) {
    return restore_session(state, application_places());
}

KindedResult<ApiResponse> api_request(std::string_view endpoint, std::string_view method,
                                      const std::optional<std::string>& body, AuthState& state) {
    return request_cloud_api(state, endpoint, method, body,
                             {paths::app_data_dir(), system_clock()});
}
// Every failure is told inside the result; the interface still declares it fallible.
TextResult<ConnectivityResult> check_cloud_server_connectivity(AuthState& state) {
    return check_cloud_connectivity(state);
}

constexpr command::Command COMMANDS[] = {
    routed<&save_auth_tokens>(23, "save_auth_tokens", Mode::Sync,
                              " Saves the authentication tokens.", {{"tokens", Secrecy::Secret}}),
    routed<&get_auth_tokens>(24, "get_auth_tokens", Mode::Sync,
                             " Returns the stored authentication tokens.", {}),
    routed<&delete_auth_tokens>(25, "delete_auth_tokens", Mode::Sync,
                                " Deletes the stored authentication tokens.", {}),
    routed<&check_has_valid_tokens>(26, "check_has_valid_tokens", Mode::Sync,
                                    " Tells whether valid authentication tokens exist.", {}),
    routed<&auth_login>(29, "auth_login", Mode::Waiting, " Login with email and password.",
                        {"email", {"password", Secrecy::Secret}, managed("state")}),
    routed<&auth_register>(
        30, "auth_register", Mode::Waiting, " Register a new user.",
        {"email", {"password", Secrecy::Secret}, "name", "agreements_accepted", managed("state")}),
    routed<&auth_logout>(31, "auth_logout", Mode::Waiting, " Logout the current user.",
                         {managed("state")}),
    routed<&auth_refresh_token>(
        32, "auth_refresh_token", Mode::Waiting,
        " Refreshes the access token. The account subsystem's refresh outcome reaches the web "
        "interface reduced to a boolean.",
        {managed("state")}),
    routed<&auth_initialize>(
        33, "auth_initialize", Mode::Waiting,
        " Initialize auth by checking for existing session. Call once on app startup.",
        {managed("state")}),
    routed<&api_request>(
        34, "api_request", Mode::Waiting,
        " Makes an authenticated request to the cloud service. It adds the Authorization "
        "header with the access token from the encrypted token store and, on a 401 answer, "
        "refreshes the token and retries the request once. It returns the raw response "
        "(status, headers, body), which the web interface wraps into a response object of its "
        "own so that existing consumers work unchanged.",
        {"endpoint", "method", "body", managed("state")}),
    routed<&check_cloud_server_connectivity>(
        36, "check_cloud_server_connectivity", Mode::Waiting,
        " Pings the health endpoint of the cloud service from the native side, so that the "
        "web interface never needs to know the server's address.",
        {managed("state")}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::auth
