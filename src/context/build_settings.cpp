/*
 * Pairs the parsed development server URL with the interface's output folder.
 */
#include "context/build_settings.hpp"

#include <fmt/format.h>

namespace tolvane::context {
namespace {

constexpr std::string_view DEV_URL = "http://localhost:1420/";
constexpr std::string_view FRONTEND_DIST = "../dist";

}  // namespace

// Only the URL is checked; the folder is passed on as text, without testing that it exists.
Result<BuildSettings> build_settings() {
    auto dev_url = http::parse_server_url(DEV_URL);
    if (!dev_url) {
        return std::unexpected(AppError::invalid_input(fmt::format("`{}` is not a URL", DEV_URL)));
    }
    return BuildSettings{.dev_url = std::move(*dev_url),
                         .frontend_dist = std::string(FRONTEND_DIST)};
}

}  // namespace tolvane::context
