#pragma once
// A local chat reply: one chat message answered with the main model, the
// conversation fitted into the model's context on the way.
//
// The prompt is the system turn (the writing style's prompt for the model's
// tier, then the caller's own system text unless it is empty or the generic
// "You are a helpful writing assistant."), the summary turn ("Previous
// conversation summary: {}") when there is a summary, up to six of the newest
// earlier messages that fit the history budget, and the new message with the
// assistant header. Older messages are condensed by summarize_messages; its
// failure keeps the previous summary. A reply that did not end on its own
// loses a half-written last paragraph (a "\n\n" within its last 500 bytes) and
// gets a note saying it was truncated.
//
// Errors: text: "Message too long for local model. Try shortening it.",
// "Conversation too long for local model. Start a new chat.", and the
// engine's own (run_generation). Counting tokens never fails.
// Threads: blocks; the caller holds the main pipeline's slot for the whole
// call. Pieces are emitted as "chat:token" from this thread, in order.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/enum.hpp>

#include "chat_records/send_records.hpp"
#include "infra/result.hpp"
#include "local_llm/generation.hpp"
#include "local_llm/pipeline.hpp"
#include "local_llm/sampling_config.hpp"

namespace tolvane::local_llm {

// The chat send recognises both notes at the end of a reply and removes them.
inline constexpr std::string_view REPETITION_NOTE =
    "\n\n---\n*Response was truncated: the model entered a repetition loop and was stopped. Try "
    "rephrasing or narrowing the question.*";
inline constexpr std::string_view LIMIT_NOTE =
    "\n\n---\n*Response was truncated. Try asking a more specific question.*";

enum class ChatStopReason : std::uint8_t {
    EndOfText = 0,
    // The chat abort, or an unload or shutdown that stopped the generation.
    Aborted = 1,
    RepetitionLoop = 2,
    TokenLimit = 3,
};
BOOST_DESCRIBE_ENUM(ChatStopReason, EndOfText, Aborted, RepetitionLoop, TokenLimit)

struct ChatReplyRequest {
    std::string system_text;
    // The earlier messages, oldest first, without the new one.
    std::vector<chat::ChatMessagePayload> history;
    std::string message;
    std::optional<std::string> previous_summary;
    // Given: called with each piece of the visible reply while it is
    // generated, in order (the caller sends them on to the interface).
    std::function<void(std::string_view piece)> on_piece;
    // Read with parse_writing_style; absent is Creative.
    std::optional<std::string> writing_style;
    // The chat abort flag; only read.
    const std::atomic<bool>* abort = nullptr;
    // The generation stop flag an unload raises.
    const std::atomic<bool>* stop = nullptr;
};

struct ChatReply {
    std::string response;
    // What the caller keeps for the next turn (possibly the previous summary).
    std::optional<std::string> summary;
    ChatStopReason stop_reason = ChatStopReason::EndOfText;
};

// The prompt of a reply with what its generation runs under.
struct ChatPrompt {
    std::string text;
    std::optional<std::string> summary;
    SamplingConfig sampling;
    std::int64_t max_new_tokens = 0;
};

// Every step before the generation: the style, the budgets, the summary and
// the assembled prompt.
TextResult<ChatPrompt> assemble_chat_prompt(const LlmPipeline& pipeline,
                                            const ChatReplyRequest& request);

struct FinishedReply {
    std::string response;
    ChatStopReason stop_reason = ChatStopReason::EndOfText;
};

// The returned text of a generation: whole when the model ended it, else cut
// at a late paragraph break and given its note (an empty text gets none).
FinishedReply finish_chat_reply(const GenerationOutcome& outcome);

TextResult<ChatReply> generate_chat_reply(const LlmPipeline& pipeline,
                                          const ChatReplyRequest& request);

// An assistant message over 2000 bytes keeps the characters that start within
// them and gets "..."; every other message is copied unchanged.
chat::ChatMessagePayload shorten_history_message(const chat::ChatMessagePayload& message);

}  // namespace tolvane::local_llm
