#pragma once
// The account flows' log writer: every line of sign-in, registration,
// sign-out, token refresh, session restore and the token commands goes
// through auth_log under target "auth", with an upper-case code in the field
// `event`. Passwords and tokens are never handed to it (SecretText has no
// field form); e-mail addresses go through mask_email first.
//
// Errors: none; logging never fails. Threads: any.

#include <string>
#include <string_view>
#include <utility>

#include "infra/log.hpp"

namespace tolvane::auth {

inline constexpr std::string_view AUTH_LOG_TARGET = "auth";

// "ERROR", "WARN" and "DEBUG" (exactly) select those levels; any other word is INFO.
log::Level auth_log_level(std::string_view level_word);

// One line: `message`, then `event=<code>`, then the given fields in order.
template <class... Fields>
void auth_log(std::string_view level_word, std::string_view code, std::string_view message,
              Fields&&... fields) {
    log::write(auth_log_level(level_word), AUTH_LOG_TARGET, message,
               {log::Field("event", code), log::Field(std::forward<Fields>(fields))...});
}

// "***@" and what follows the first "@"; "***" when there is no "@".
std::string mask_email(std::string_view email);

}  // namespace tolvane::auth
