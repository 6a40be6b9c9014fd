/*
 * Runs one web search from stored key to result list: the key is loaded and sent in a GET request
 * with the encoded query, and the answer's status is checked before its JSON is decoded. A step
 * that fails returns its error text at once, so the later ones do not run. An answer without a web
 * section gives an empty list, not an error.
 */
#include "research/web_search.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "infra/http/http_client.hpp"
#include "infra/json/codec.hpp"
#include "infra/utf8.hpp"
#include "research/brave_key_store.hpp"
#include "research/brave_response.hpp"

namespace tolvane::research {
namespace {

// A query parameter's value in the form encoding: letters, digits and
// "*-._" as they are, a blank as "+", every other byte as %XX.
std::string form_encoded(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // Without the unsigned step a byte above 0x7F could be negative and would not format as
        // two digits. "é" is the bytes C3 A9 and becomes "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '*' || c == '-' || c == '.' ||
                           c == '_';
        if (plain) {
            out += c;
        } else if (c == ' ') {
            // A literal plus is outside the plain set and becomes %2B, so it cannot be confused
            // with a blank: "c++ tips" gives "c%2B%2B+tips".
            out += '+';
        } else {
            out += fmt::format("%{:02X}", byte);
        }
    }
    return out;
}

http::Request search_request(const WebSearchConfig& config, const auth::SecretText& key,
                             std::string_view query, std::uint64_t count) {
    http::Request request;
    request.method = http::Method::Get;
    request.url = config.base_url + std::string(WEB_SEARCH_PATH) + "?q=" + form_encoded(query) +
                  "&count=" + std::to_string(count);
    request.headers = {
        {"Accept", "application/json"},
        {"X-Subscription-Token", key.reveal()},
        {"Authorization", "Bearer " + key.reveal()},
    };
    request.timeout = config.time_limit;
    // The request's own connect limit stays unless the whole exchange is allowed less time.
    request.connect_timeout = std::min(request.connect_timeout, config.time_limit);
    return request;
}

}  // namespace

TextResult<std::vector<chat::WebResult>> search_web(const WebSearchConfig& config,
                                                    const auth::SecretText& key,
                                                    std::string_view query, std::uint64_t count) {
    const http::HttpClient client;
    auto response = client.send(search_request(config, key, query, count));
    if (!response)
        return std::unexpected("Brave Search request failed: " + response.error().message);
    // 401 and 429 come before the general check, which would otherwise report them as a bare
    // status with the body.
    if (response->status == 401) return std::unexpected<std::string>("Invalid Brave API key");
    if (response->status == 429) {
        return std::unexpected<std::string>("Brave Search rate limit exceeded");
    }
    if (!response->is_success()) {
        return std::unexpected("Brave Search error " + response->status_text() + ": " +
                               utf8::to_lossy(response->body));
    }
    auto decoded = json::from_text<BraveResponse>(response->body);
    if (!decoded)
        return std::unexpected("Failed to parse Brave response: " + decoded.error().display());
    std::vector<chat::WebResult> results;
    if (!decoded->web) return results;
    results.reserve(decoded->web->results.size());
    for (BraveWebResult& found : decoded->web->results) {
        // The decoded answer is local and not read again, so its strings are moved out rather than
        // copied.
        results.push_back(
            {std::move(found.title), std::move(found.url), std::move(found.description)});
    }
    return results;
}

TextResult<std::vector<chat::WebResult>> web_search(const WebSearchConfig& config,
                                                    std::string_view query, std::uint64_t count,
                                                    const std::filesystem::path& app_dir) {
    // TRY hands a failed read on to the caller; a read that works but finds no key is the separate
    // case below.
    auto key = TRY(load_brave_api_key(app_dir));
    if (!key) return std::unexpected<std::string>(NO_KEY_TEXT);
    return search_web(config, *key, query, count);
}

}  // namespace tolvane::research
