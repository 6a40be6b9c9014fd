/*
 * Builds one JSON chat request, posts it through the token-refreshing wrapper and turns the answer
 * into reply text or an error text. The stored tokens read at the start only supply the user id;
 * the token that authorizes a request is the one the wrapper passes to the callback.
 */
#include "chat/cloud_reply.hpp"

#include <nlohmann/json.hpp>

#include "auth/api_client.hpp"
#include "auth/api_request.hpp"
#include "auth/cloud_request.hpp"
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

// An absent text becomes JSON null, so its key stays in the body.
nlohmann::json optional_text(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

KindedResult<std::string> cloud_reply(const SendChatMessageInput& input,
                                      const PreparedPrompt& prompt, auth::AuthState& auth,
                                      const auth::AccountPlaces& places) {
    // An unreadable token store reads as signed out.
    const auto stored = auth::read_stored_tokens(places.app_dir);
    // Two tests in one: the read succeeded, and it found tokens. Otherwise user_id is sent as an
    // empty string.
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
    // dump throws on text that is not valid UTF-8. Serializing before the callback also means that
    // a second attempt sends the same bytes.
    try {
        text = body.dump();
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(std::string("Failed to serialize chat request: ") + error.what());
    }

    const std::string url = TRY(auth::cloud_url(auth.config, CLOUD_CHAT_PATH));
    // A 401 that is the only answer to a request with a token is one the
    // refresh could not mend; the answer after a refresh is final, whatever it is.
    int attempts = 0;
    bool first_had_token = false;
    const auth::ApiResponse answer = TRY(auth::with_token_refresh(
        auth, places, CLOUD_CHAT_PATH, [&](const std::optional<auth::SecretText>& token) {
            // The callback may run twice, and only its first run records whether a token was
            // there.
            if (attempts++ == 0) first_had_token = token.has_value();
            return auth::execute_api_request(auth.http_client, auth.config, "POST", url, token,
                                             text);
        }));
    if (answer.status == 200) return cloud_reply_text(answer.body);
    // A 401 with a token on a single attempt gives the short text. After two attempts, or without
    // a token, a 401 falls through to the general "HTTP 401" text with the body.
    if (answer.status == UNAUTHORIZED && attempts == 1 && first_had_token) {
        return std::unexpected<std::string>("Authentication failed");
    }
    return std::unexpected("Failed to get response: HTTP " + std::to_string(answer.status) + " - " +
                           answer.body);
}

}  // namespace tolvane::chat
