#include "chat/cloud_reply.hpp"

#include <nlohmann/json.hpp>

#include "auth/api_request.hpp"
#include "auth/token_store.hpp"
#include "chat/reply_text.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::chat {
namespace {

constexpr int UNAUTHORIZED = 401;

nlohmann::json turns(const std::vector<ChatMessagePayload>& history) {
    nlohmann::json list = nlohmann::json::array();
    for (const ChatMessagePayload& turn : history) {
        list.push_back({{"role", turn.role}, {"content", turn.content}});
    }
    return list;
}

nlohmann::json optional_text(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

TextResult<std::string> cloud_reply(const SendChatMessageInput& input, const PreparedPrompt& prompt,
                                    auth::AuthState& auth, const auth::AccountPlaces& places) {
    // An unreadable token store reads as signed out.
    const auto stored = auth::read_stored_tokens(places.app_dir);
    const bool signed_in = stored && *stored;
    nlohmann::json body = {
        {"model", CLOUD_CHAT_MODEL},
        {"messages", nlohmann::json::array({{{"role", "user"}, {"content", prompt.text}}})},
        {"history", turns(input.history)},
        {"context", optional_text(input.context)},
        {"context_files", nullptr},
        {"user_id", signed_in ? (*stored)->id : std::string()},
        {"stream", true},
        {"maintain_history", true},
        {"conversation_id", optional_text(input.conversation_id)}};
    if (!prompt.has_context && input.context_files) {
        body["context_files"] = json::to_value(*input.context_files);
    }
    std::string text;
    try {
        text = body.dump();
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(std::string("Failed to serialize chat request: ") + error.what());
    }

    const auth::ApiResponse answer =
        TRY(auth::request_cloud_api(auth, CLOUD_CHAT_PATH, "POST", text, places));
    if (answer.status == 200) return cloud_reply_text(answer.body);
    // The retry rule already spent its one refresh on a 401 to a signed-in request.
    if (answer.status == UNAUTHORIZED && signed_in) {
        return std::unexpected<std::string>("Authentication failed");
    }
    return std::unexpected("Failed to get response: HTTP " + std::to_string(answer.status) + " - " +
                           answer.body);
}

}  // namespace tolvane::chat
