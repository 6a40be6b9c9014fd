#pragma once
// Addresses of the servers the application talks to (ComfyUI, model
// providers, the cloud), parsed by the WHATWG URL rules for the four schemes
// the clients speak: http, https, ws and wss. Other schemes are
// recognised by name only and refused (UnsupportedScheme), so a caller can
// say which scheme it met.
//
// The subset, and where it departs from a full URL parser:
// - the host is a bracketed IPv6 address, an IPv4 address in any of its
//   forms (0x7f.1, 017700000001, 127.1) or an ASCII domain, lower-cased;
//   a host holding anything outside ASCII, also percent-encoded, is refused
//   rather than converted by IDNA;
// - a port equal to the scheme's default (80 for http and ws, 443 for https
//   and wss) is dropped, as the standard says;
// - user information is detected but never kept: the record has no field for
//   it and no error text quotes it;
// - path segments are percent-encoded and "." and ".." resolved; the query
//   and fragment are kept as written.
// An empty host parses (as an empty text) so that the caller can word that
// refusal itself.
//
// Pure; any thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::http {

struct ServerUrl {
    // Lower-case: "http", "https", "ws" or "wss".
    std::string scheme;
    bool has_user_info = false;
    // Serialised: "[::1]", "127.0.0.1", "example.com"; empty when none was given.
    std::string host;
    // Unset when absent or equal to the scheme's default.
    std::optional<std::uint16_t> port;
    // At least one segment; "http://h" has the one empty segment.
    std::vector<std::string> path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // The URL without any user information.
    std::string serialize() const;
};

struct UrlError {
    enum class Kind {
        Invalid,            // the text is no URL of a supported scheme; `reason` says why
        UnsupportedScheme,  // `reason` holds the lower-cased scheme
    };
    Kind kind = Kind::Invalid;
    std::string reason;
};

std::expected<ServerUrl, UrlError> parse_server_url(std::string_view text);

// The lower-cased scheme before the first ":" ("http" of "HTTP://x"), or
// nothing when the text does not start with one: then it is a relative
// reference.
std::optional<std::string> url_scheme_of(std::string_view text);

// Whether a parsed host is this machine: "localhost", an IPv4 address in
// 127.0.0.0/8 or [::1]. It reads the parser's serialised form, so "LocalHost",
// "127.1" and "[0::1]" are this machine and "localhost.example.com" is not.
bool is_loopback_host(std::string_view host);

// The refusal of an address that carries user information.
inline constexpr std::string_view CREDENTIALS_REFUSED =
    "Credentials in the server address are not supported";

// `text` as ONE path segment: what path segments encode, plus "/", the
// backslash and "%", so that it stays a single segment and decodes back to
// itself.
std::string percent_encode_segment(std::string_view text);

}  // namespace tolvane::http
