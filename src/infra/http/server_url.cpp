/*
 * Turns the text of an absolute http, https, ws or wss URL into a ServerUrl in normal form, and
 * back into text. parse_server_url cuts the text into scheme, fragment, query, authority and path,
 * then hands the host to parse_host and the path to parse_path. Hosts come out in one spelling:
 * lower-case names, dotted decimal IPv4 and compressed IPv6 in brackets. Later comparisons, such
 * as is_loopback_host, depend on that and look only at the text. The first part that does not
 * parse ends the work with a UrlError.
 */
#include "infra/http/server_url.hpp"

#include <fmt/format.h>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>

#include "infra/ascii.hpp"
#include "infra/percent_decode.hpp"

namespace tolvane::http {
namespace {

using Failure = std::unexpected<UrlError>;

Failure invalid(std::string reason) {
    return Failure(UrlError{UrlError::Kind::Invalid, std::move(reason)});
}

// Used to drop a port that the scheme already implies.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    return std::nullopt;
}

// ---- IPv4 -----------------------------------------------------------------

// One dotted part: decimal, "0x" hexadecimal or "0" octal; nothing when it
// does not read. Values past 2^32 are refused later anyway, so they stop early.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
    if (part.empty()) return std::nullopt;
    unsigned radix = 10;
    // "0x1F" is 31, "010" is 8 and "08" fails, since 8 is no octal digit. A lone "0" stays
    // decimal, and "0x" with no digits reads as 0.
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        radix = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : part) {
        const int digit = hex_value(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
        value = value * radix + static_cast<unsigned>(digit);
        // Capping prevents overflow however long the part is: 2^40 times 16 still fits in 64 bits.
        // The capped value stays above every limit that parse_ipv4 checks.
        if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
    }
    return value;
}

// Gives at least one part, so callers may use back(); an empty host gives one empty part. The loop
// runs one step past the end to add the last part.
std::vector<std::string_view> split_dots(std::string_view host) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            parts.push_back(host.substr(start, i - start));
            start = i + 1;
        }
    }
    // One trailing dot is ignored, so "1.2." reads as "1.2"; other empty parts stay.
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    return parts;
}

// Whether the standard reads the host as an IPv4 address.
bool ends_in_a_number(std::string_view host) {
    std::vector<std::string_view> parts = split_dots(host);
    const std::string_view last = parts.back();
    if (last.empty()) return false;
    bool digits = true;
    for (char c : last) digits = digits && is_ascii_digit(c);
    return digits || ipv4_number(last).has_value();
}

std::expected<std::string, UrlError> parse_ipv4(std::string_view host) {
    const std::vector<std::string_view> parts = split_dots(host);
    if (parts.size() > 4) return invalid("invalid IPv4 address");
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        const auto number = ipv4_number(part);
        if (!number) return invalid("invalid IPv4 address");
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return invalid("invalid IPv4 address");
    }
    // 32 bits for a single part, down to 8 bits for four.
    const std::size_t last_bits = 8 * (5 - numbers.size());
    if (numbers.back() >= (std::uint64_t{1} << last_bits)) return invalid("invalid IPv4 address");
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return fmt::format("{}.{}.{}.{}", (address >> 24) & 255, (address >> 16) & 255,
                       (address >> 8) & 255, address & 255);
}

// ---- IPv6 -----------------------------------------------------------------

std::expected<std::array<std::uint16_t, 8>, UrlError> parse_ipv6_pieces(std::string_view text) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t at = 0;
    const auto c = [&]() -> int { return at < text.size() ? text[at] : -1; };
    const auto fail = [] { return invalid("invalid IPv6 address"); };
    if (c() == ':') {
        if (at + 1 >= text.size() || text[at + 1] != ':') return fail();
        at += 2;
        // Skips one slot, which stays zero, as "::" stands for at least one zero piece.
        compress = ++piece;
    }
    while (c() != -1) {
        if (piece == 8) return fail();
        if (c() == ':') {
            // A second "::" would leave the number of zeros in each gap undecided.
            if (compress) return fail();
            ++at;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // Stops after four digits; a fifth is then neither a colon nor a dot and fails below.
        while (length < 4 && c() != -1 && hex_value(static_cast<char>(c())) >= 0) {
            value = value * 16 + static_cast<unsigned>(hex_value(static_cast<char>(c())));
            ++at;
            ++length;
        }
        if (c() == '.') {
            if (length == 0 || piece > 6) return fail();
            // The digits just read as hexadecimal belong to a dotted IPv4 tail, so they are read
            // again as decimal. The tail fills two pieces, hence the limit of 6 above.
            at -= length;
            int numbers_seen = 0;
            while (c() != -1) {
                if (numbers_seen > 0) {
                    if (c() != '.' || numbers_seen >= 4) return fail();
                    ++at;
                }
                if (c() == -1 || !is_ascii_digit(static_cast<char>(c()))) return fail();
                std::optional<unsigned> part;
                while (c() != -1 && is_ascii_digit(static_cast<char>(c()))) {
                    const unsigned digit = static_cast<unsigned>(c() - '0');
                    // Refuses leading zeros: "0" is accepted, "01" is not.
                    if (part && *part == 0) return fail();
                    part = part ? *part * 10 + digit : digit;
                    if (*part > 255) return fail();
                    ++at;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *part);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return fail();
            break;
        }
        if (c() == ':') {
            ++at;
            // A single colon at the end, as in "1:", has no piece after it.
            if (c() == -1) return fail();
        } else if (c() != -1) {
            return fail();
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        // Number of pieces read after the "::". For "::1" the 1 sits in slot 1, with `compress` 1
        // and `piece` 2, so one swap moves it to slot 7 and leaves zeros before it.
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        // Without "::" all eight pieces must be written out.
        return fail();
    }
    return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    // The longest run of two or more zero pieces is written "::".
    std::size_t best_start = 8;
    // Starting at 1 means a single zero piece is not compressed. The strict comparison below keeps
    // the first of equally long runs: 1:0:0:2:0:0:3:4 becomes "1::2:0:0:3:4".
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = j == i ? i + 1 : j;
    }
    std::string out = "[";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == best_start) {
            // After an earlier piece one colon is already written, so one more completes the "::";
            // at the start both are needed.
            out += i == 0 ? "::" : ":";
            // Moves to the last piece of the run; the loop's own step then leaves it.
            i += best_length - 1;
            continue;
        }
        out += fmt::format("{:x}", address[i]);
        if (i != 7) out += ':';
    }
    return out + "]";
}

// ---- host -------------------------------------------------------------------

bool is_forbidden_domain_byte(unsigned char c) {
    constexpr std::string_view FORBIDDEN_BYTES = " #%/:<>?@[\\]^|";
    return c <= 0x1F || c == 0x7F ||
           FORBIDDEN_BYTES.find(static_cast<char>(c)) != std::string_view::npos;
}

std::expected<std::string, UrlError> parse_host(std::string_view text) {
    if (text.starts_with('[')) {
        if (!text.ends_with(']')) return invalid("invalid IPv6 address");
        const auto pieces = parse_ipv6_pieces(text.substr(1, text.size() - 2));
        if (!pieces) return std::unexpected(pieces.error());
        return serialize_ipv6(*pieces);
    }
    if (text.empty()) return std::string();
    // Decoding comes before the checks, so an encoded delimiter such as "%2F" is refused like a
    // plain one, and encoded digits still count as an IPv4 address.
    std::string domain = percent_decode(text);
    for (char& c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return invalid("non-ASCII host names are not supported");
        }
        if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) {
            return invalid("invalid domain character");
        }
        c = ascii_lower(c);
    }
    // Decided last, on the decoded, lower-case text.
    if (ends_in_a_number(domain)) return parse_ipv4(domain);
    return domain;
}

// ---- path -------------------------------------------------------------------

std::string percent_encode(std::string_view segment, std::string_view encoded) {
    std::string out;
    for (char c : segment) {
        const auto byte = static_cast<unsigned char>(c);
        // Works byte by byte, so a UTF-8 "é" becomes "%C3%A9".
        if (byte <= 0x1F || byte >= 0x7F || encoded.find(c) != std::string_view::npos) {
            out += fmt::format("%{:02X}", byte);
        } else {
            out += c;
        }
    }
    return out;
}

// Leaves "%" alone, so escapes already in a URL's path are not encoded twice.
constexpr std::string_view PATH_ENCODED = " \"#<>?`{}";
// Adds the separators and "%", for text that must stay one segment: "a/b%" becomes "a%2Fb%25".
constexpr std::string_view SEGMENT_ENCODED = " \"#<>?`{}/\\%";

std::string percent_encode_path(std::string_view segment) {
    return percent_encode(segment, PATH_ENCODED);
}

bool is_single_dot(std::string_view s) {
    return s == "." || s == "%2e" || s == "%2E";
}
bool is_double_dot(std::string_view s) {
    // The spellings accepted below have 2, 4 or 6 characters, so other segments skip the copy.
    if (s.size() != 2 && s.size() != 4 && s.size() != 6) return false;
    std::string lower;
    for (char c : s) lower += ascii_lower(c);
    return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// Splits at slashes and backslashes and resolves dot segments along the way. "/a/../b/" pushes
// "a", drops it again, then pushes "b" and an empty segment, which serialize writes as "/b/".
std::vector<std::string> parse_path(std::string_view text) {
    std::vector<std::string> path;
    if (text.empty()) return {""};
    // `text` begins with its first separator.
    std::size_t start = 1;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '/' && text[i] != '\\') continue;
        const std::string_view segment = text.substr(start, i - start);
        const bool last = i == text.size();
        if (is_double_dot(segment)) {
            // At the root there is nothing to drop, so ".." cannot climb above it.
            if (!path.empty()) path.pop_back();
            // A dot segment at the end names a directory; the empty segment keeps the final slash,
            // so "/a/b/.." becomes "/a/".
            if (last) path.emplace_back();
        } else if (is_single_dot(segment)) {
            if (last) path.emplace_back();
        } else {
            path.push_back(percent_encode_path(segment));
        }
        start = i + 1;
    }
    if (path.empty()) path.emplace_back();
    return path;
}

bool is_supported(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss";
}

}  // namespace

std::string percent_encode_segment(std::string_view text) {
    return percent_encode(text, SEGMENT_ENCODED);
}

// User information is not written, as only its presence is stored. An empty query or fragment that
// was present keeps its "?" or "#".
std::string ServerUrl::serialize() const {
    std::string out = scheme + "://" + host;
    if (port) out += fmt::format(":{}", *port);
    for (const std::string& segment : path) out += "/" + segment;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

bool is_loopback_host(std::string_view host) {
    // A host whose last character is a digit is an IPv4 address: a name may not end in a number.
    const bool ipv4_loopback = host.starts_with("127.") && is_ascii_digit(host.back());
    return host == "localhost" || ipv4_loopback || host == "[::1]";
}

std::expected<ServerUrl, UrlError> parse_server_url(std::string_view text) {
    const auto scheme = url_scheme_of(text);
    if (!scheme) return invalid("relative URL without a base");
    if (!is_supported(*scheme)) {
        return Failure(UrlError{UrlError::Kind::UnsupportedScheme, *scheme});
    }
    ServerUrl url;
    url.scheme = *scheme;
    // Lower-casing keeps the length, so the scheme's size plus the colon is what to skip.
    std::string_view rest = text.substr(scheme->size() + 1);
    // The fragment is cut off before the query is sought, because a "?" after the "#" belongs to
    // the fragment.
    const std::size_t fragment_at = rest.find('#');
    if (fragment_at != std::string_view::npos) {
        url.fragment = std::string(rest.substr(fragment_at + 1));
        rest = rest.substr(0, fragment_at);
    }
    const std::size_t query_at = rest.find('?');
    if (query_at != std::string_view::npos) {
        url.query = std::string(rest.substr(query_at + 1));
        rest = rest.substr(0, query_at);
    }
    while (rest.starts_with('/') || rest.starts_with('\\')) rest.remove_prefix(1);
    const std::size_t authority_end = rest.find_first_of("/\\");
    std::string_view authority = rest.substr(0, authority_end);
    const std::string_view path =
        authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
    // The last "@" counts: in "a@b@host" the host is "host".
    const std::size_t at_sign = authority.rfind('@');
    if (at_sign != std::string_view::npos) {
        url.has_user_info = true;
        authority.remove_prefix(at_sign + 1);
    }
    // Colons inside brackets belong to an IPv6 address; in "[::1]:8080" only the one after "]"
    // starts the port.
    bool in_brackets = false;
    std::size_t colon = std::string_view::npos;
    for (std::size_t i = 0; i < authority.size() && colon == std::string_view::npos; ++i) {
        if (authority[i] == '[') in_brackets = true;
        if (authority[i] == ']') in_brackets = false;
        if (authority[i] == ':' && !in_brackets) colon = i;
    }
    auto host = parse_host(authority.substr(0, colon));
    if (!host) return std::unexpected(host.error());
    url.host = std::move(*host);
    if (colon != std::string_view::npos) {
        const std::string_view digits = authority.substr(colon + 1);
        std::uint32_t port = 0;
        for (char c : digits) {
            if (!is_ascii_digit(c)) return invalid("invalid port number");
            port = port * 10 + static_cast<std::uint32_t>(c - '0');
            // Checked at each digit, so the number stays far below the 32-bit limit however many
            // digits follow.
            if (port > std::numeric_limits<std::uint16_t>::max()) {
                return invalid("invalid port number");
            }
        }
        // "host:" counts as no port, and https with 443 drops it, so both serialize like the plain
        // URL.
        if (!digits.empty() && port != default_port(url.scheme)) {
            url.port = static_cast<std::uint16_t>(port);
        }
    }
    url.path = parse_path(path);
    return url;
}

// Gives the lower-case text before the first colon, or nothing when there is no colon or an unfit
// character precedes it. "localhost:80" therefore yields "localhost", which parse_server_url
// reports as an unsupported scheme.
std::optional<std::string> url_scheme_of(std::string_view text) {
    if (text.empty() || !is_ascii_alpha(text[0])) return std::nullopt;
    std::string scheme;
    for (char c : text) {
        if (c == ':') return scheme;
        if (!is_ascii_alphanumeric(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme += ascii_lower(c);
    }
    return std::nullopt;
}

}  // namespace tolvane::http
