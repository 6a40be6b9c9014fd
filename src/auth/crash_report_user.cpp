#include "auth/crash_report_user.hpp"

#include "auth/locked.hpp"

namespace tolvane::auth {
namespace {

Locked<std::optional<std::string>>& current() {
    static Locked<std::optional<std::string>> user;
    return user;
}

}  // namespace

void set_crash_report_user(std::optional<std::string> user_id) {
    current().exchange(std::move(user_id));
}

std::optional<std::string> crash_report_user() {
    return current().get();
}

}  // namespace tolvane::auth
