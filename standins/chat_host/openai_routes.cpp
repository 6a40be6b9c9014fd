/*
 * Adds the model listing, which names the installed models whether or not they are on the card.
 * The key check comes first, so a refused request learns nothing of the models.
 */
#include "chat_host/openai_routes.hpp"

#include "chat_host/chat_host_mode.hpp"
#include "chat_host/chat_messages.hpp"

namespace tolvane::standins::chat_host {

void add_openai_routes(RouteTable& routes, const std::string& prefix,
                       std::shared_ptr<ChatModels> models, std::optional<std::string> api_key,
                       const Clock& clock) {
    // Read once at registration, in whole seconds since the clock's epoch, so each model carries
    // the same unchanging creation time.
    const std::int64_t created =
        std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
    routes.add(std::string(MODELS_ROUTE.method), prefix + std::string(MODELS_ROUTE.path),
               [models = std::move(models), api_key = std::move(api_key),
                created](const StandinRequest& request) {
                   // A missing header compares unequal to any string and is refused too. The match
                   // is exact: with key "k1", "Bearer k1" passes while "bearer k1" and "k1" do
                   // not.
                   if (api_key && request.header("Authorization") != "Bearer " + *api_key) {
                       return StandinReply::json(
                           401, json::to_text(KeyRefusalAnswer{{"Incorrect API key provided.",
                                                                "invalid_request_error",
                                                                "invalid_api_key"}}));
                   }
                   ModelList list;
                   for (const InstalledModel& model : models->installed()) {
                       list.data.push_back({model.name, "model", created, "library"});
                   }
                   return StandinReply::json(200, json::to_text(list));
               });
}

}  // namespace tolvane::standins::chat_host
