#pragma once
// What the main window may call of the shell's facilities ("plugin:<facility>|
// <command>"). Application commands (no "plugin:" prefix) are not gated. A
// facility command is allowed only from the window labelled "main" showing
// the application's own content, and only when the table grants its key;
// every other call is refused with "Command <name> not allowed by ACL".
//
// Threads: immutable; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane::shell {

enum class ContentOrigin { Local, Remote };

inline constexpr std::string_view FACILITY_PREFIX = "plugin:";

bool is_facility_command(std::string_view command);

// True when the grant admits the call.
bool is_allowed(std::string_view command, std::string_view window_label, ContentOrigin origin);

// "Command plugin:fs|read not allowed by ACL"
std::string not_allowed_message(std::string_view command);

// The size of the grant: keys and the permission references behind them.
std::size_t allowed_key_count();
std::size_t grant_count();

// The opener's URL scope: mailto:, tel:, http:// and https:// URLs only.
bool opener_allows_url(std::string_view url);

}  // namespace tolvane::shell
