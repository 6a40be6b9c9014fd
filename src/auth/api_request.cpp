#include "auth/api_request.hpp"

#include <variant>

#include "auth/api_client.hpp"
#include "auth/api_endpoint.hpp"
#include "auth/auth_log.hpp"
#include "auth/cloud_request.hpp"
#include "auth/token_refresh.hpp"
#include "auth/token_store.hpp"

namespace tolvane::auth {
namespace {

bool leads_to_retry(const RefreshOutcome& outcome) {
    return std::holds_alternative<Refreshed>(outcome) || std::holds_alternative<Cancelled>(outcome);
}

}  // namespace

KindedResult<ApiResponse> with_token_refresh(AuthState& state, const AccountPlaces& places,
                                             std::string_view endpoint,
                                             const CloudAttempt& attempt) {
    const std::optional<SecretText> token = stored_access_token(places.app_dir);
    ApiResponse first = TRY(attempt(token));
    if (first.status != TOKEN_REFUSED_STATUS || !token) return first;

    auth_log("INFO", "API_401_DETECTED", "retrying after refresh",
             log::Field("endpoint", endpoint));
    const RefreshOutcome outcome = TRY(refresh_refused_token(state, places, *token));
    if (!leads_to_retry(outcome)) return first;
    return attempt(stored_access_token(places.app_dir));
}

KindedResult<ApiResponse> request_cloud_api(AuthState& state, std::string_view endpoint,
                                            std::string_view method,
                                            const std::optional<std::string>& body,
                                            const AccountPlaces& places) {
    TRY(check_api_endpoint(endpoint));
    const std::string url = TRY(cloud_url(state.config, endpoint));
    return with_token_refresh(state, places, endpoint, [&](const std::optional<SecretText>& token) {
        return execute_api_request(state.http_client, state.config, method, url, token, body);
    });
}

}  // namespace tolvane::auth
