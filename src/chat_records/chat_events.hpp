#pragma once
// The payloads of the chat send's events, with camelCase keys. Each names the
// project and the conversation it belongs to, so the interface routes a
// stream to the send that started it even when two projects send at once.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "chat_records/records.hpp"
#include "infra/json/options.hpp"

namespace tolvane::chat {

inline constexpr std::string_view CHAT_THINKING_EVENT = "chat:thinking";
inline constexpr std::string_view CHAT_TOKEN_EVENT = "chat:token";
inline constexpr std::string_view RAG_SOURCES_EVENT = "rag:sources";

// "chat:thinking": the model is being asked.
struct ChatThinking {
    std::string project_id;
    std::string conversation_id;
    bool thinking = true;
};
BOOST_DESCRIBE_STRUCT(ChatThinking, (), (project_id, conversation_id, thinking))
constexpr auto json_record(std::type_identity<ChatThinking>) {
    return json::record({.casing = json::Casing::Camel});
}

// "chat:token": one piece of the visible reply, in order.
struct ChatToken {
    std::string project_id;
    std::string conversation_id;
    std::string token;
};
BOOST_DESCRIBE_STRUCT(ChatToken, (), (project_id, conversation_id, token))
constexpr auto json_record(std::type_identity<ChatToken>) {
    return json::record({.casing = json::Casing::Camel});
}

// "rag:sources": the sources the reply may cite, numbered as the prompt shows them.
struct RagSources {
    std::string project_id;
    std::string conversation_id;
    std::vector<RagSource> sources;
};
BOOST_DESCRIBE_STRUCT(RagSources, (), (project_id, conversation_id, sources))
constexpr auto json_record(std::type_identity<RagSources>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::chat
