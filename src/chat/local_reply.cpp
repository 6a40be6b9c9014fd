/*
 * Answers a chat message with the local model. make_ready first brings the model to a usable state
 * or refuses; then the prompt, history and earlier summary go to a task on the blocking executor
 * while the caller waits. Pieces of text leave through the request's events during generation, and
 * the finished reply comes back as the return value. A changed summary is saved for the next turn.
 */
#include "chat/local_reply.hpp"

#include <variant>

#include "chat/remote_reply.hpp"
#include "chat/summaries.hpp"
#include "infra/log.hpp"
#include "infra/task.hpp"
#include "local_llm/app_model_load.hpp"
#include "local_llm/chat_reply.hpp"
#include "local_llm/llm_state.hpp"

namespace tolvane::chat {
namespace {

using local_llm::ChatStopReason;

constexpr std::string_view STILL_LOADING =
    "Local LLM is still loading. Please wait a moment and try again.";

// The sentence a reply with no visible text gets, by why it stopped.
std::string_view empty_reply_sentence(ChatStopReason reason, bool stop_requested) {
    // A requested stop outranks the model's own reason: EndOfText with the flag set still gives
    // RESPONSE_STOPPED.
    if (stop_requested) return RESPONSE_STOPPED;
    switch (reason) {
        case ChatStopReason::EndOfText:
            return NO_MODEL_REPLY;
        case ChatStopReason::Aborted:
            return RESPONSE_STOPPED;
        case ChatStopReason::RepetitionLoop:
            return "The model entered a repetition loop and was stopped before it produced a "
                   "visible response. Try rephrasing or narrowing the question.";
        case ChatStopReason::TokenLimit:
            return "The model ran out of room before producing a visible response. Try asking a "
                   "more specific question.";
    }
    // Reached only by a value outside the four enumerators.
    return RESPONSE_STOPPED;
}

// Idle and downloaded load the model; ready goes on; the rest refuses.
KindedResult<void> make_ready(const LocalReplyRequest& request) {
    // One snapshot serves all the tests below, so a status that changes meanwhile cannot make them
    // disagree.
    const local_llm::LlmStatus now = request.llm.status->get();
    if (std::holds_alternative<status::Ready>(now)) return {};
    if (const auto* failed = std::get_if<status::Error>(&now)) {
        return std::unexpected("Local LLM unavailable: " + failed->message);
    }
    // Ready and Error are already handled, so what this refuses is any state other than Idle and
    // Downloaded.
    if (!std::holds_alternative<status::Idle>(now) &&
        !std::holds_alternative<status::Downloaded>(now)) {
        return std::unexpected(std::string(STILL_LOADING));
    }
    log::info("llm", "model was unloaded, auto-reloading for chat");
    auto loaded = local_llm::load_models_on_request(request.llm, request.backend, request.auth,
                                                    request.blocking);
    if (!loaded) return std::unexpected(display_rejection(loaded.error()));
    return {};
}

}  // namespace

KindedResult<std::string> local_reply(const LocalReplyRequest& request) {
    TRY(make_ready(request));
    const bool has_context = request.prompt.has_context;
    // With reference material the turn is stateless: neither the stored summary nor the history
    // reaches the model.
    std::optional<std::string> summary =
        has_context ? std::nullopt
                    : summaries::read_summary(request.input.project_id, request.conversation_id);
    std::vector<ChatMessagePayload> history =
        has_context ? std::vector<ChatMessagePayload>{} : request.input.history;
    log::write(log::Level::Info, "llm", "local chat: preparing inference",
               {{"writing_style", request.input.writing_style.value_or("")},
                {"has_context", has_context},
                {"stateless", has_context},
                {"history_len", history.size()}});

    // Sent after make_ready, so a refused request shows no thinking state.
    request.events.thinking();
    std::atomic<bool>& stop = *request.llm.chat_abort;
    // Cleared before the task is posted; otherwise a stop left over from an earlier reply would
    // still be set when this one starts.
    stop.store(false);
    local_llm::LlmState& llm = request.llm;
    // Holds pointers and a captured reference to this call's data. They remain valid because get()
    // below waits for the task to end.
    const local_llm::ChatReplyRequest reply_request{
        .system_text = request.input.context.value_or(std::string(DEFAULT_SYSTEM_PROMPT)),
        .history = std::move(history),
        .message = request.prompt.text,
        .previous_summary = summary,
        .on_piece = [&request](std::string_view piece) { request.events.token(piece); },
        .writing_style = request.input.writing_style,
        .abort = &stop,
        .stop = llm.generation_stop.get()};
    // Two layers of failure come back: the outer one means the task itself failed, the inner one
    // carries the error text of the generation.
    auto generated =
        post_task(request.blocking, [&llm, &reply_request]() -> TextResult<local_llm::ChatReply> {
            // The lock is held for the whole generation, so others that take this mutex wait. The
            // pipeline is tested under it because the model may have been unloaded since
            // make_ready.
            const std::lock_guard slot(llm.main_slot->mutex);
            if (!llm.main_slot->pipeline) {
                return std::unexpected<std::string>("Local LLM pipeline not loaded");
            }
            auto reply = local_llm::generate_chat_reply(*llm.main_slot->pipeline, reply_request);
            if (!reply) return std::unexpected("Local LLM inference failed: " + reply.error());
            return reply;
        }).get();
    if (!generated)
        return std::unexpected("Local LLM task panicked: " + generated.error().message());
    local_llm::ChatReply reply = TRY(std::move(*generated));

    // An unchanged summary is not rewritten. In a stateless turn the earlier summary is empty, so
    // one that the model returns counts as new. This comes before the test for empty text, so a
    // reply with nothing visible still saves its summary.
    if (reply.summary && reply.summary != summary) {
        summaries::write_summary(request.input.project_id, request.conversation_id, *reply.summary);
    }
    // A reply without visible text is a success for the caller and carries a sentence that
    // explains why it ended.
    if (reply.response.empty()) {
        log::write(
            log::Level::Info, "chat", "empty visible response, mapping terminal state to message",
            {{"outcome", static_cast<int>(reply.stop_reason)}, {"stop_requested", stop.load()}});
        return std::string(empty_reply_sentence(reply.stop_reason, stop.load()));
    }
    return std::move(reply.response);
}

}  // namespace tolvane::chat
