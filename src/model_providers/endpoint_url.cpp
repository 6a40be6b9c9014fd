/*
 * Checks and normalises the addresses a user types, and tells whether one would send in the clear
 * to another machine. Both validators go through check_address; they differ in the sentences they
 * pass in and in the "/v1" that the endpoint validator may add. Results are built from the trimmed
 * text, while the parsed parts just steer the decisions, which is how the typed spelling survives.
 */
#include "model_providers/endpoint_url.hpp"

#include <fmt/format.h>

#include <optional>

#include "infra/http/server_url.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::model_providers {
namespace {

using http::ServerUrl;
using http::UrlError;

// The sentences that differ between the two kinds of address.
struct AddressWords {
    std::string_view required;
    std::string_view query_or_fragment;
};

constexpr AddressWords ENDPOINT{"Endpoint URL is required.",
                                "Endpoint URL must not include a query string or fragment."};
constexpr AddressWords MANAGEMENT{"Management URL is required.",
                                  "Management URL must not include a query string or fragment."};

std::string_view without_trailing_slashes(std::string_view text) {
    while (text.ends_with('/')) text.remove_suffix(1);
    return text;
}

bool ends_with_v1_any_case(std::string_view text) {
    // For a shorter text, size() - 3 would wrap around and substr would throw.
    if (text.size() < 3) return false;
    const std::string_view tail = text.substr(text.size() - 3);
    return tail[0] == '/' && (tail[1] == 'v' || tail[1] == 'V') && tail[2] == '1';
}

// trimmed is a view into the text given to check_address, so a CheckedAddress must not outlive
// that text.
struct CheckedAddress {
    std::string_view trimmed;
    ServerUrl parsed;
};

TextResult<CheckedAddress> check_address(std::string_view typed, const AddressWords& words) {
    const std::string_view trimmed = trim_unicode_space(typed);
    if (trimmed.empty()) return std::unexpected(std::string(words.required));
    auto parsed = http::parse_server_url(trimmed);
    if (!parsed) {
        if (parsed.error().kind == UrlError::Kind::UnsupportedScheme) {
            return std::unexpected(fmt::format("Unsupported URL scheme '{}' — use http or https.",
                                               parsed.error().reason));
        }
        return std::unexpected("Invalid URL: " + parsed.error().reason);
    }
    // A successful parse does not by itself prove http or https, so the scheme is tested here too,
    // with the same sentence as above.
    if (parsed->scheme != "http" && parsed->scheme != "https") {
        return std::unexpected(
            fmt::format("Unsupported URL scheme '{}' — use http or https.", parsed->scheme));
    }
    if (parsed->host.empty()) return std::unexpected("URL must include a host.");
    if (parsed->query || parsed->fragment) {
        return std::unexpected(std::string(words.query_or_fragment));
    }
    if (parsed->has_user_info) return std::unexpected(std::string(http::CREDENTIALS_REFUSED));
    return CheckedAddress{trimmed, std::move(*parsed)};
}

}  // namespace

TextResult<std::string> validate_endpoint_url(std::string_view typed) {
    const CheckedAddress address = TRY(check_address(typed, ENDPOINT));
    std::string result(without_trailing_slashes(address.trimmed));
    std::string path;
    for (const std::string& segment : address.parsed.path) path += "/" + segment;
    if (without_trailing_slashes(path).empty() && !ends_with_v1_any_case(result)) result += "/v1";
    return result;
}

TextResult<std::string> validate_management_url(std::string_view typed) {
    const CheckedAddress address = TRY(check_address(typed, MANAGEMENT));
    return std::string(without_trailing_slashes(address.trimmed));
}

bool is_plain_http_to_other_machine(std::string_view url) {
    const auto parsed = http::parse_server_url(url);
    return parsed && parsed->scheme == "http" && !parsed->host.empty() &&
           !http::is_loopback_host(parsed->host);
}

}  // namespace tolvane::model_providers
