#pragma once
// The account module's command table: the four token commands, sign-in,
// registration, sign-out, the token refresh, the session restore, the
// authenticated API request and the connectivity check.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::auth {

std::span<const command::Command> command_table();

}  // namespace tolvane::auth
