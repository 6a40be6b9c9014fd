#pragma once
// The chat records that cross the interface: conversations, their messages,
// and the retrieved sources of an answer. Conversation and ChatMessage keep
// their columns' snake_case names; RagSource uses camelCase keys, also inside
// a message's "rag_sources" and in the messages table's rag_sources column.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::chat {

// One row of `conversations`.
struct Conversation {
    std::string id;
    std::string project_id;
    std::string title;
    std::string writing_style;
    std::string created_at;
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(Conversation, (),
                      (id, project_id, title, writing_style, created_at, updated_at))

// One retrieved source of a chat answer. Missing heading, offset and distance
// are written as null; a missing content size is left out.
struct RagSource {
    std::int32_t index = 0;
    std::string source_type;
    std::string source_id;
    std::optional<std::string> heading_context;
    std::string snippet;
    std::optional<std::int64_t> char_offset;
    std::optional<double> distance;
    std::optional<std::uint64_t> content_size;
};
BOOST_DESCRIBE_STRUCT(RagSource, (),
                      (index, source_type, source_id, heading_context, snippet, char_offset,
                       distance, content_size))

constexpr auto json_record(std::type_identity<RagSource>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("content_size", json::Flag::SkipIfAbsent));
}

// One row of `messages`. A message without sources has no "rag_sources" key;
// one whose list is present but empty has "rag_sources":[].
struct ChatMessage {
    std::string id;
    std::string conversation_id;
    std::string role;
    std::string content;
    std::string created_at;
    std::optional<std::vector<RagSource>> rag_sources;
};
BOOST_DESCRIBE_STRUCT(ChatMessage, (),
                      (id, conversation_id, role, content, created_at, rag_sources))

constexpr auto json_record(std::type_identity<ChatMessage>) {
    return json::record({}, json::field("rag_sources", json::Flag::SkipIfAbsent));
}

}  // namespace tolvane::chat
