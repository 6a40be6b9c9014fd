#pragma once
// The signed-in account as the cloud last named it, kept beside the token
// pair so that a session restored while the cloud cannot be reached still
// knows the user's name and e-mail: `user.json` in the application
// directory, the User record (its deletion date left out, which only the
// cloud can say) as compact JSON, owner-only. Written whenever the cloud
// names the user (sign-in, registration, restore), removed by sign-out.
//
// Nothing here fails its caller: the file only spares the user a nameless
// greeting. A write or removal that fails leaves one WARN line (event
// KNOWN_USER_FAILED) with the operating system's text; a missing, unreadable
// or foreign file reads as nobody known.
// Threads: any; blocking file work.

#include <filesystem>
#include <optional>
#include <string_view>

#include "auth/records.hpp"

namespace tolvane::auth {

inline constexpr const char* KNOWN_USER_FILE_NAME = "user.json";

void remember_user(const std::filesystem::path& app_dir, const User& user);

// The remembered user when it is the account `id`; nullopt otherwise.
std::optional<User> recall_user(const std::filesystem::path& app_dir, std::string_view id);

void forget_user(const std::filesystem::path& app_dir);

}  // namespace tolvane::auth
