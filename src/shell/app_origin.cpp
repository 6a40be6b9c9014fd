/*
 * Sorts URLs by prefix tests, without parsing them: first whether a URL belongs to the
 * application's origin, then, for clicked links, whether the opener accepts it.
 */
#include "shell/app_origin.hpp"

#include "context/access_table.hpp"

namespace tolvane::shell {

bool is_app_origin_url(std::string_view url) {
    if (!url.starts_with(APP_ORIGIN)) return false;
    std::string_view rest = url.substr(APP_ORIGIN.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NavigationVerdict decide_navigation(std::string_view url, NavigationKind kind) {
    if (is_app_origin_url(url) || url == "about:blank" || url == "about:srcdoc") {
        return NavigationVerdict::Allow;
    }
    if (kind == NavigationKind::LinkClicked && context::opener_allows_url(url)) {
        return NavigationVerdict::OpenExternally;
    }
    return NavigationVerdict::Refuse;
}

}  // namespace tolvane::shell
