/*
 * Builds the search configuration from an optional address, falling back to the default when
 * nothing usable is left of it.
 */
#include "research/web_search_config.hpp"

#include "infra/environment.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::research {

WebSearchConfig make_web_search_config(const std::optional<std::string>& base_url) {
    WebSearchConfig config;
    if (!base_url) return config;
    std::string_view address = trim_unicode_space(*base_url);
    while (address.ends_with('/')) address.remove_suffix(1);
    // An address of only slashes, such as "//", is empty by now and keeps the default too.
    if (!address.empty()) config.base_url = std::string(address);
    return config;
}

WebSearchConfig web_search_config_from_environment() {
    return make_web_search_config(env_text(WEB_SEARCH_URL_VARIABLE));
}

}  // namespace tolvane::research
