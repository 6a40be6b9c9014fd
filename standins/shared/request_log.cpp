/*
 * Keeps a list of received requests for later reading, with credentials masked before an entry is
 * stored.
 */
#include "shared/request_log.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tolvane::standins {

namespace {

// Entries must be lower-case, since is_secret lowers the incoming name before comparing: "Cookie"
// is looked up as "cookie".
constexpr std::array<std::string_view, 6> SECRET_HEADERS = {
    "authorization", "proxy-authorization", "cookie",
    "set-cookie",    "x-api-key",           "x-subscription-token"};

bool is_secret(std::string_view name) {
    std::string lower(name);
    // The unsigned char matters: std::tolower is undefined for negative values other than EOF.
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::ranges::find(SECRET_HEADERS, lower) != SECRET_HEADERS.end();
}

}  // namespace

void RequestLog::record(const StandinRequest& request) {
    LoggedRequest entry{request.method, request.path, {}, request.body.size()};
    for (const auto& [name, value] : request.headers) {
        // A masked header keeps its name and place, so a test can still see that it was sent.
        entry.headers.emplace_back(name,
                                   is_secret(name) ? std::string(HIDDEN_HEADER_VALUE) : value);
    }
    m_entries.record(std::move(entry));
}

std::vector<LoggedRequest> RequestLog::entries() const {
    return m_entries.entries();
}

void RequestLog::clear() {
    m_entries.clear();
}

}  // namespace tolvane::standins
