#pragma once
// The records of sending a chat message, with camelCase keys: the input with
// its history and attachments, and the result holding every record the send
// created.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "chat_records/records.hpp"
#include "infra/json/options.hpp"

namespace tolvane::chat {

// Minimal message payload for language-model requests.
struct ChatMessagePayload {
    // "user" or "assistant".
    std::string role;
    std::string content;
};
BOOST_DESCRIBE_STRUCT(ChatMessagePayload, (), (role, content))

// A file attached for the model's context; its name becomes the citation's
// `sourceId`.
struct ContextFilePayload {
    std::string name;
    // As the interface reports it.
    std::string type;
    std::string content;
    std::uint64_t size = 0;
};
BOOST_DESCRIBE_STRUCT(ContextFilePayload, (), (name, type, content, size))

struct SendChatMessageInput {
    std::string project_id;
    // Not given creates a new conversation.
    std::optional<std::string> conversation_id;
    // Only for a new conversation; default "New Chat".
    std::optional<std::string> conversation_title;
    std::string content;
    // Prior messages, oldest first.
    std::vector<ChatMessagePayload> history;
    // System prompt and project context.
    std::optional<std::string> context;
    std::optional<std::vector<ContextFilePayload>> context_files;
    // Search the project's knowledge base.
    std::optional<bool> rag_files;
    // Search the web.
    std::optional<bool> rag_web;
    std::optional<bool> use_cloud;
    // A new conversation without one gets "creative".
    std::optional<std::string> writing_style;
    // "on_device", "cloud" or a provider id; beats `useCloud`.
    std::optional<std::string> chat_provider;
};
BOOST_DESCRIBE_STRUCT(SendChatMessageInput, (),
                      (project_id, conversation_id, conversation_title, content, history, context,
                       context_files, rag_files, rag_web, use_cloud, writing_style, chat_provider))

constexpr auto json_record(std::type_identity<SendChatMessageInput>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("chat_provider", json::Flag::Optional));
}

// Which model variant produced the reply.
enum class LocalModelVariant {
    // The cloud service's model.
    Cloud,
    // The cloud model with retrieved context injected.
    CloudRag,
    // The local 0.8B retrieval model.
    Rag08b,
    // The standard local model.
    Standard,
    // A user-registered provider.
    Vllm,
};
BOOST_DESCRIBE_ENUM(LocalModelVariant, Cloud, CloudRag, Rag08b, Standard, Vllm)

constexpr auto json_enum(std::type_identity<LocalModelVariant>) {
    return json::enumeration(json::Rename::Snake, json::name(LocalModelVariant::Rag08b, "rag_08b"));
}

// Every record the send created.
struct SendChatMessageResult {
    std::string conversation_id;
    // Set only when a new conversation was created.
    std::optional<Conversation> conversation;
    ChatMessage user_message;
    ChatMessage assistant_message;
    bool is_local_llm = false;
    LocalModelVariant local_model_variant = LocalModelVariant::Cloud;
};
BOOST_DESCRIBE_STRUCT(SendChatMessageResult, (),
                      (conversation_id, conversation, user_message, assistant_message, is_local_llm,
                       local_model_variant))

constexpr auto json_record(std::type_identity<SendChatMessageResult>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::chat
