#include "cloud/cloud_standin.hpp"

#include "cloud/account_service.hpp"
#include "cloud/chat_service.hpp"
#include "cloud/image_service.hpp"
#include "cloud/model_service.hpp"
#include "cloud/service_info.hpp"
#include "cloud/speech_service.hpp"

namespace tolvane::standins::cloud {

namespace {

void add_account_routes(RouteTable& routes, const std::shared_ptr<AccountService>& service) {
    // Each handler holds its own shared_ptr, so the service lives as long as any route that calls
    // it.
    auto bind = [service](StandinReply (AccountService::*route)(const StandinRequest&)) {
        return
            [service, route](const StandinRequest& request) { return (*service.*route)(request); };
    };
    routes.add("POST", "/v1/auth/signup", bind(&AccountService::signup));
    routes.add("POST", "/v1/auth/login", bind(&AccountService::login));
    routes.add("POST", "/v1/auth/refresh", bind(&AccountService::refresh));
    routes.add("POST", "/v1/auth/logout", bind(&AccountService::logout));
    routes.add("GET", "/v1/auth/me", bind(&AccountService::me));
}

// The sessions' file beside the accounts' one: "cloud.json" keeps them in "cloud.sessions.json".
std::optional<std::filesystem::path> sessions_file_beside(
    const std::optional<std::filesystem::path>& data_file) {
    if (!data_file) return std::nullopt;
    std::filesystem::path sessions = *data_file;
    // Only the last extension is replaced: "cloud.db.json" gives "cloud.db.sessions.json", and a
    // name without an extension just gains the new one.
    return sessions.replace_extension(".sessions.json");
}

}  // namespace

Result<std::unique_ptr<StandinServer>> start_cloud_standin(CloudStandinOptions options) {
    // The tokens are opened first because the next step moves data_file away, and the sessions'
    // path is derived from it. options.clock must not be null.
    auto tokens = TRY(TokenBook::open(options.lifetimes, *options.clock,
                                      sessions_file_beside(options.data_file)));
    auto accounts = TRY(AccountBook::open(std::move(options.data_file)));
    auto service = std::make_shared<AccountService>(std::move(accounts), std::move(tokens));
    RouteTable routes;
    add_account_routes(routes, service);
    add_speech_routes(routes, service);
    add_image_routes(routes, service);
    add_service_info_routes(routes);
    add_model_routes(routes, std::make_shared<const ModelService>(
                                 std::move(options.files_dir),
                                 [service](const StandinRequest& request) {
                                     return service->bearer_user(request).has_value();
                                 },
                                 *options.clock));
    // A script from the caller stays shared with it, so answers set after the start still take
    // effect.
    add_chat_routes(routes, service,
                    options.chat ? std::move(options.chat) : std::make_shared<ChatScript>());
    return StandinServer::start(std::move(routes), {options.port, std::move(options.delay_timer)});
}

}  // namespace tolvane::standins::cloud
