#pragma once
// What the main window may call of the shell's facilities ("plugin:<facility>|
// <command>"). Application commands (no "plugin:" prefix) are not gated. A
// facility command is allowed only from the window labelled "main" showing
// the application's own content, and only when the table grants its key;
// every other call is refused with "Command <name> not allowed by ACL".
// Nothing is denied explicitly and no command carries a scope of its own;
// the one global scope is the opener's URL scope.
//
// Threads: immutable; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane::context {

enum class ContentOrigin { Local, Remote };

inline constexpr std::string_view FACILITY_PREFIX = "plugin:";

bool is_facility_command(std::string_view command);

// "Command plugin:fs|read not allowed by ACL"
std::string not_allowed_message(std::string_view command);

// The opener's URL scope, handed to every opener command: mailto:, tel:,
// http:// and https:// URLs only.
bool opener_allows_url(std::string_view url);

class AccessTable {
public:
    // The grant of the main window, expanded from its permissions.
    static AccessTable main_window();

    // True when the grant admits the call.
    bool is_allowed(std::string_view command, std::string_view window_label,
                    ContentOrigin origin) const;

    // The size of the grant: keys and the permission references behind them.
    std::size_t allowed_key_count() const;
    std::size_t grant_count() const;

private:
    AccessTable() = default;
};

}  // namespace tolvane::context
