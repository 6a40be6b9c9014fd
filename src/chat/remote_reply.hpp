#pragma once
// The reply of a model provider the user registered: one streamed
// OpenAI-compatible chat completion ({base_url}/chat/completions), its tokens
// sent on as "chat:token" while they arrive. The stop flag ends the stream
// within a tick and keeps what arrived; an endpoint that gives no answer, or
// goes quiet mid-stream, for the limit is given up.
//
// Errors (texts): the endpoint client's sentences (a refused key over plain
// http, a request that failed, a status outside 200-299), an error object
// carried by the stream, "Stream read error: {}", "The model endpoint
// accepted the connection but never responded.", "The model endpoint
// stalled (no tokens received)." An empty reply is no error: it becomes
// "Response stopped." when stopped, else NO_MODEL_REPLY.
// Threads: blocks for the whole reply; runs on the send's task.

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include "chat/chat_events.hpp"
#include "chat/prepared_prompt.hpp"
#include "chat_records/model_provider.hpp"
#include "chat_records/send_records.hpp"
#include "infra/result.hpp"

namespace tolvane::chat {

inline constexpr std::string_view RESPONSE_STOPPED = "Response stopped.";
// A reply that ended without visible text, the local model's and a provider's alike.
inline constexpr std::string_view NO_MODEL_REPLY =
    "I couldn't generate a response. The local LLM may need more context.";

struct RemoteLimits {
    // How often the stop flag and the limits are looked at while nothing arrives.
    std::chrono::milliseconds tick{250};
    // Until the first piece of the answer, and between two pieces.
    std::chrono::milliseconds silence{std::chrono::seconds(120)};
};

struct RemoteReplyRequest {
    const SendChatMessageInput& input;
    const PreparedPrompt& prompt;
    const ModelProvider& provider;
    // The chat abort flag: cleared at the start, read while the reply streams.
    std::atomic<bool>& stop;
    const SendEvents& events;
    RemoteLimits limits{};
};

TextResult<std::string> remote_reply(const RemoteReplyRequest& request);

}  // namespace tolvane::chat
