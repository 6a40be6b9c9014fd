#pragma once
// The crash-report client's current user: the account id while a user is
// signed in, none otherwise. Sign-in, registration and session restore set
// it, sign-out clears it; the crash-report client attaches it to its reports.
// Errors: none. Threads: any.

#include <optional>
#include <string>

namespace tolvane::auth {

void set_crash_report_user(std::optional<std::string> user_id);
std::optional<std::string> crash_report_user();

}  // namespace tolvane::auth
