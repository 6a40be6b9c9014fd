#include "auth/auth_log.hpp"

namespace tolvane::auth {

log::Level auth_log_level(std::string_view level_word) {
    if (level_word == "ERROR") return log::Level::Error;
    if (level_word == "WARN") return log::Level::Warn;
    if (level_word == "DEBUG") return log::Level::Debug;
    return log::Level::Info;
}

std::string mask_email(std::string_view email) {
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos) return "***";
    return "***" + std::string(email.substr(at));
}

}  // namespace tolvane::auth
