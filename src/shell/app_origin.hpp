#pragma once
// The application's own origin: the custom scheme the embedded interface is
// served under, and the test every navigation and every command message goes
// through.

#include <string_view>

namespace tolvane::shell {

inline constexpr std::string_view APP_SCHEME = "tolvane";
inline constexpr std::string_view APP_ORIGIN = "tolvane://localhost";

// True for "tolvane://localhost" and every URL under it; false for look-alikes
// such as "tolvane://localhost.evil/" or "tolvane://localhost@evil/".
bool is_app_origin_url(std::string_view url);

enum class NavigationKind { LinkClicked, Other };
enum class NavigationVerdict { Allow, Refuse, OpenExternally };

// Navigations stay on the application's origin (and the blank documents a
// frame starts with); a link to anywhere else goes to the system opener when
// the opener's scope allows it, and any other navigation away is refused.
NavigationVerdict decide_navigation(std::string_view url, NavigationKind kind);

}  // namespace tolvane::shell
