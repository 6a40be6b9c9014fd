#pragma once
// The reply of the on-device language model: an unloaded model is loaded
// first (a download too when no file is on disk), the conversation's summary
// is read, and the reply is generated on the blocking pool under the chat
// pipeline's slot, its pieces sent on as "chat:token". With reference
// material the model runs without history and summary. A new summary is
// written before the reply is returned; an empty reply becomes the sentence
// of its stop.
//
// Errors: the texts "Local LLM is still loading. Please wait a moment and try
// again.", "Local LLM unavailable: {}", "Local LLM pipeline not loaded",
// "Local LLM inference failed: {}" and "Local LLM task panicked: {}", with no
// kind; a failed load's display text with its kind.
// Threads: blocks; any but the main thread and a thread of `blocking`.

#include <string>
#include <string_view>

#include "chat/chat_events.hpp"
#include "chat/prepared_prompt.hpp"
#include "chat_records/send_records.hpp"
#include "infra/executor.hpp"
#include "infra/rejection.hpp"

namespace tolvane::auth {
struct AuthState;
}
namespace tolvane::local_llm {
struct LlmState;
struct LlamaBackendHolder;
}  // namespace tolvane::local_llm

namespace tolvane::chat {

struct LocalReplyRequest {
    const SendChatMessageInput& input;
    std::string_view conversation_id;
    const PreparedPrompt& prompt;
    local_llm::LlmState& llm;
    const local_llm::LlamaBackendHolder& backend;
    auth::AuthState& auth;
    Executor& blocking;
    const SendEvents& events;
};

KindedResult<std::string> local_reply(const LocalReplyRequest& request);

}  // namespace tolvane::chat
