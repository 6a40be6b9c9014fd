/*
 * Looks up headers and query parameters in a request and builds JSON replies. Header names are
 * compared through same_name, while query names are decoded first and must then match exactly,
 * case included.
 */
#include "shared/exchange.hpp"

#include "shared/percent_decoding.hpp"

#include <algorithm>
#include <cctype>

namespace tolvane::standins {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    // std::tolower is undefined for most negative values, hence the unsigned char parameters.
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

void replace_header(HeaderList& headers, std::string name, std::string value) {
    std::erase_if(headers, [&](const auto& header) { return same_name(header.first, name); });
    headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string_view> StandinRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (same_name(key, name)) return value;
    }
    return std::nullopt;
}

std::optional<std::string> StandinRequest::query_value(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        std::string_view pair = rest.substr(0, rest.find('&'));
        // The extra 1 drops the "&"; min covers the last pair, which has none.
        rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
        std::string_view key = pair.substr(0, pair.find('='));
        if (percent_decode(key, PlusIsBlank::Yes) != name) continue;
        // A name without "=" counts as present: in "a&b=1", a gives an empty string rather than
        // nullopt.
        return key.size() == pair.size()
                   ? std::string()
                   : percent_decode(pair.substr(key.size() + 1), PlusIsBlank::Yes);
    }
    return std::nullopt;
}

StandinReply StandinReply::json(int status, std::string body) {
    return {status, {{"Content-Type", "application/json"}}, std::move(body)};
}

}  // namespace tolvane::standins
