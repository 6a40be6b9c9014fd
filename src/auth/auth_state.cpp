#include "auth/auth_state.hpp"

namespace tolvane::auth {

AuthConfig make_auth_config(const std::optional<std::string>& api_base_url) {
    AuthConfig config;
    if (api_base_url) {
        std::string url = *api_base_url;
        while (!url.empty() && (url.back() == '/' || url.back() == ' ')) url.pop_back();
        config.api_base_url = std::move(url);
    }
    return config;
}

}  // namespace tolvane::auth
