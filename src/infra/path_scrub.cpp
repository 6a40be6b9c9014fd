/*
 * Shortens a path by text search alone, trying the source-tree rule before the home-folder rule.
 */
#include "infra/path_scrub.hpp"

#include <array>
#include <string_view>

namespace tolvane::infra::telemetry {

std::string scrub_path(const std::filesystem::path& native_path) {
    const std::string_view path = native_path.native();
    if (const auto src = path.rfind("/src/"); src != std::string_view::npos) {
        // The last match wins: "/home/u/src/a/src/b.cpp" gives "./src/b.cpp".
        return "." + std::string(path.substr(src));
    }
    static constexpr std::array<std::string_view, 2> HOME_PREFIXES = {"/Users/", "/home/"};
    for (std::string_view prefix : HOME_PREFIXES) {
        if (!path.starts_with(prefix)) continue;
        const auto name_end = path.find('/', prefix.size());
        if (name_end == std::string_view::npos) break;
        // The slash after the name is skipped because "~/" brings its own: "/home/u/a.txt" gives
        // "~/a.txt".
        return "~/" + std::string(path.substr(name_end + 1));
    }
    return std::string(path);
}

}  // namespace tolvane::infra::telemetry
