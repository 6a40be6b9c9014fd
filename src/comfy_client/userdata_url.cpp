#include "comfy_client/userdata_url.hpp"

#include <fmt/format.h>

#include "infra/http/server_url.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// A scheme followed by anything but "/" ("mailto:x", "host:8188") names no
// hierarchy that a path could extend.
bool cannot_carry_a_path(std::string_view base_url, std::string_view scheme) {
    const std::string_view rest = base_url.substr(scheme.size() + 1);
    return !rest.starts_with('/') && !rest.starts_with('\\');
}

}  // namespace

TextResult<std::string> userdata_url(std::string_view base_url,
                                     std::optional<std::string_view> path) {
    auto url = http::parse_server_url(base_url);
    if (!url) {
        const http::UrlError& error = url.error();
        if (error.kind == http::UrlError::Kind::UnsupportedScheme &&
            cannot_carry_a_path(base_url, error.reason)) {
            return std::unexpected(fmt::format("'{}' is not a valid ComfyUI address.", base_url));
        }
        const std::string reason = error.kind == http::UrlError::Kind::UnsupportedScheme
                                       ? fmt::format("unsupported scheme '{}'", error.reason)
                                       : error.reason;
        return std::unexpected(
            fmt::format("'{}' is not a valid ComfyUI address: {}", base_url, reason));
    }
    if (url->path.back().empty()) url->path.pop_back();
    url->path.emplace_back("userdata");
    if (path) url->path.push_back(http::percent_encode_segment(*path));
    // A fragment never reaches the server, and the caller's query follows the path.
    url->fragment.reset();
    return url->serialize();
}

}  // namespace tolvane::imagegen::comfy
