/*
 * Turns a typed server address into the stored form that ComfyServer puts in front of its paths.
 * The parsed URL serves only for the checks; the result is built from the typed text.
 */
#include "comfy_client/base_url.hpp"

#include <fmt/format.h>

#include "infra/ascii.hpp"
#include "infra/http/server_url.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::imagegen::comfy {

TextResult<std::string> normalize_base_url(std::string_view typed) {
    const std::string_view trimmed = trim_unicode_space(typed);
    if (trimmed.empty()) return std::unexpected("ComfyUI URL is required.");
    const std::string candidate = trimmed.find("://") == std::string_view::npos
                                      ? "http://" + std::string(trimmed)
                                      : std::string(trimmed);
    const auto url = http::parse_server_url(candidate);
    if (!url && url.error().kind == http::UrlError::Kind::Invalid) {
        return std::unexpected("Invalid URL: " + url.error().reason);
    }
    // For a parse error of another kind than Invalid, `reason` is read as the scheme itself.
    const std::string scheme = url ? url->scheme : url.error().reason;
    if (scheme != "http" && scheme != "https") {
        return std::unexpected(
            fmt::format("Unsupported URL scheme '{}' — use http or https.", scheme));
    }
    if (url->host.empty()) return std::unexpected("URL must include a host.");
    if (url->has_user_info) {
        return std::unexpected(std::string(http::CREDENTIALS_REFUSED));
    }
    if (url->query || url->fragment) {
        return std::unexpected("ComfyUI URL must not include a query string or fragment.");
    }
    // The user's own letters after the scheme: the parser's serialisation
    // would rewrite hosts such as 0x7f.1.
    const std::size_t separator = candidate.find("://");
    std::string normalized =
        ascii_lower(std::string_view(candidate).substr(0, separator)) + candidate.substr(separator);
    while (normalized.ends_with('/')) normalized.pop_back();
    return normalized;
}

}  // namespace tolvane::imagegen::comfy
