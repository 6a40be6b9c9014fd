/*
 * Splits a query into decoded name and value pairs, keeping duplicates and order for the caller to
 * judge.
 */
#include "mcp_socket/query_string.hpp"

#include "infra/percent_decode.hpp"
#include "infra/utf8.hpp"

namespace tolvane::mcp_socket {
namespace {

std::string form_decode(std::string_view text) {
    return utf8::to_lossy(percent_decode(text, PlusSign::Space));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // "a=1&&b=2" gives two pairs, not three.
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        const std::string_view name = piece.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
        // Decoding after the split keeps an escaped "%26" or "%3D" inside its text. "a=1=2&b"
        // gives ("a", "1=2") and ("b", "").
        pairs.emplace_back(form_decode(name), form_decode(value));
    }
    return pairs;
}

}  // namespace tolvane::mcp_socket
