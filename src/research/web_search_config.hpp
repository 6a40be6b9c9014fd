#pragma once
// Where the web search goes and how long it may take. The address is the
// search service's own unless TOLVANE_WEB_SEARCH_URL names another (the
// stand-in, in tests and local runs); the set-up hook registers the
// configuration the variable gives as managed state.
//
// Threads: a plain value, read from any thread.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::research {

inline constexpr const char* WEB_SEARCH_URL_VARIABLE = "TOLVANE_WEB_SEARCH_URL";
inline constexpr std::string_view DEFAULT_WEB_SEARCH_URL = "https://api.search.brave.com";

struct WebSearchConfig {
    // Without a trailing slash; the search path is appended to it.
    std::string base_url{DEFAULT_WEB_SEARCH_URL};
    // The whole exchange, connection and body included.
    std::chrono::milliseconds time_limit{std::chrono::seconds(15)};
};

// The configuration with the system's time limit and the given address
// (trailing slashes dropped); nullopt or blank: the service's own address.
WebSearchConfig make_web_search_config(const std::optional<std::string>& base_url);

// The configuration for the address WEB_SEARCH_URL_VARIABLE names.
WebSearchConfig web_search_config_from_environment();

}  // namespace tolvane::research
