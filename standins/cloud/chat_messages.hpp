#pragma once
// The chat completion's request on the wire, as the application sends it, and
// the three answer forms its reader takes. Described once for the JSON codec.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "infra/json/codec.hpp"

namespace tolvane::standins::cloud {

struct ChatTurn {
    std::string role;
    std::string content;
};
BOOST_DESCRIBE_STRUCT(ChatTurn, (), (role, content))

// A file attached for the model's context.
struct ChatContextFile {
    std::string name;
    std::string type;
    std::string content;
    std::uint64_t size = 0;
};
BOOST_DESCRIBE_STRUCT(ChatContextFile, (), (name, type, content, size))

struct ChatCompletionRequest {
    std::string model;
    std::vector<ChatTurn> messages;
    std::vector<ChatTurn> history;
    std::optional<std::string> context;
    std::optional<std::vector<ChatContextFile>> context_files;
    std::string user_id;
    bool stream = false;
    bool maintain_history = false;
    std::optional<std::string> conversation_id;
};
BOOST_DESCRIBE_STRUCT(ChatCompletionRequest, (),
                      (model, messages, history, context, context_files, user_id, stream,
                       maintain_history, conversation_id))

// One line of the event form.
struct ChatEvent {
    std::string type;
    std::optional<std::string> data;
};
BOOST_DESCRIBE_STRUCT(ChatEvent, (), (type, data))
constexpr auto json_record(std::type_identity<ChatEvent>) {
    return json::record({}, json::field("data", json::Flag::SkipIfAbsent));
}

struct ChatChoiceMessage {
    std::string role;
    std::string content;
};
BOOST_DESCRIBE_STRUCT(ChatChoiceMessage, (), (role, content))

struct ChatChoice {
    std::uint32_t index = 0;
    ChatChoiceMessage message;
};
BOOST_DESCRIBE_STRUCT(ChatChoice, (), (index, message))

struct ChatCompletionAnswer {
    std::vector<ChatChoice> choices;
};
BOOST_DESCRIBE_STRUCT(ChatCompletionAnswer, (), (choices))

struct ChatContentAnswer {
    std::string content;
};
BOOST_DESCRIBE_STRUCT(ChatContentAnswer, (), (content))

}  // namespace tolvane::standins::cloud
