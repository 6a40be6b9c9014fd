// The account module's command table. The bodies bind the token commands to
// the application directory and the real clock.

#include "auth/commands.hpp"

#include "auth/token_commands.hpp"
#include "command/routed.hpp"
#include "infra/paths.hpp"

namespace tolvane::auth {
namespace {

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

constexpr command::Command COMMANDS[] = {
    routed<&save_auth_tokens>(23, "save_auth_tokens", Mode::Sync,
                              " Saves the authentication tokens.", {{"tokens", Secrecy::Secret}}),
    routed<&get_auth_tokens>(24, "get_auth_tokens", Mode::Sync,
                             " Returns the stored authentication tokens.", {}),
    routed<&delete_auth_tokens>(25, "delete_auth_tokens", Mode::Sync,
                                " Deletes the stored authentication tokens.", {}),
    routed<&check_has_valid_tokens>(26, "check_has_valid_tokens", Mode::Sync,
                                    " Tells whether valid authentication tokens exist.", {}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::auth
