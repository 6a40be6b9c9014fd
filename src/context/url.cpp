/*
 * Splits a URL from the left: scheme, then authority, then everything after it as the path, with
 * the port taken off the authority's end. Each piece is checked before it is stored, and a failure
 * returns an error quoting the whole text. Nothing is percent-decoded, and the path keeps its
 * case.
 */
#include "context/url.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "infra/ascii.hpp"

namespace tolvane::context {
namespace {

bool is_scheme_char(char c) {
    return is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.';
}

bool is_host_char(char c) {
    return is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '_';
}

}  // namespace

Result<Url> parse_url(std::string_view text) {
    auto invalid = [&] {
        return std::unexpected(AppError::invalid_input(fmt::format("`{}` is not a URL", text)));
    };
    const std::size_t separator = text.find("://");
    // Refusing an empty scheme here also keeps the front() call below valid.
    if (separator == std::string_view::npos || separator == 0) return invalid();
    const std::string_view scheme = text.substr(0, separator);
    if (!is_ascii_alpha(scheme.front()) || !std::ranges::all_of(scheme, is_scheme_char)) {
        return invalid();
    }
    std::string_view rest = text.substr(separator + 3);
    // Cutting at the first of these keeps a colon in the path or query from being read as a port.
    const std::size_t path_start = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_start);
    const std::string_view path =
        path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);

    Url url;
    if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        const std::string_view digits = authority.substr(colon + 1);
        std::uint16_t port = 0;
        // The 16-bit target makes 65536 an out-of-range error; "80a" is refused because parsing
        // stops before the end.
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            port == 0) {
            return invalid();
        }
        url.port = port;
        authority = authority.substr(0, colon);
    }
    // Letters, digits, "-", "." and "_" only: no user information, no spaces.
    if (authority.empty() || !std::ranges::all_of(authority, is_host_char)) return invalid();
    url.scheme = ascii_lower(scheme);
    url.host = ascii_lower(authority);
    url.path = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
    return url;
}

}  // namespace tolvane::context
