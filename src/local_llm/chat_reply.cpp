/*
 * Turns a chat request into a ChatML prompt that fits the model's context, runs the generation and
 * tidies the answer. Assembly spends the context in order: system text and user message first,
 * then the newest history, with older messages folded into a summary. The finished prompt is
 * counted again, and that count limits the answer's length. A reply that ended early gets its stop
 * reason and a closing note before it is returned.
 */
#include "local_llm/chat_reply.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <boost/describe/enum_to_string.hpp>

#include "infra/log.hpp"
#include "infra/utf8.hpp"
#include "local_llm/chat_styles.hpp"
#include "local_llm/chatml.hpp"
#include "local_llm/summarize.hpp"
#include "local_llm/writing_style.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::string_view TARGET = "llm";
// A request that sends exactly this text adds nothing to the style's own prompt, so it is left
// out.
constexpr std::string_view GENERIC_SYSTEM_TEXT = "You are a helpful writing assistant.";
// Room kept free of the message, of the history, and least left for the answer.
constexpr std::int64_t MESSAGE_RESERVE = 464;
constexpr std::int64_t HISTORY_RESERVE = 384;
constexpr std::int64_t ANSWER_RESERVE = 128;
constexpr std::size_t VERBATIM_MESSAGES = 6;
constexpr std::size_t SHORTENED_BYTES = 2000;
constexpr std::size_t PARAGRAPH_CUT_WINDOW = 500;
constexpr std::size_t TAIL_BYTES = 500;

std::string summary_turn(std::string_view summary) {
    return chatml_turn("system", fmt::format("Previous conversation summary: {}", summary));
}

std::string message_turn(const chat::ChatMessagePayload& message) {
    return chatml_turn(message.role, message.content);
}

// The order is system, summary, kept messages from oldest to newest, then the user's turn.
// `user_block` already ends with the assistant header, so the model continues as the assistant.
std::string prompt_text(std::string_view system_block, const std::optional<std::string>& summary,
                        std::span<const chat::ChatMessagePayload> kept,
                        std::string_view user_block) {
    std::string prompt(system_block);
    if (summary) prompt += summary_turn(*summary);
    for (const auto& message : kept) prompt += message_turn(message);
    prompt += user_block;
    return prompt;
}

// The end of `text` from the first character boundary at or after `bytes`
// before its end.
std::string_view utf8_tail(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t from = text.size() - bytes;
    while (from < text.size() && utf8::is_continuation_byte(text[from])) ++from;
    return text.substr(from);
}

}  // namespace

// Only assistant replies are shortened; what the user wrote stays whole. The cut moves forward to
// a character boundary: if a three-byte character starts at byte 1999, the cut lands at 2002, and
// "..." follows.
chat::ChatMessagePayload shorten_history_message(const chat::ChatMessagePayload& message) {
    if (message.role != "assistant" || message.content.size() <= SHORTENED_BYTES) return message;
    std::size_t cut = SHORTENED_BYTES;
    while (cut < message.content.size() && utf8::is_continuation_byte(message.content[cut])) ++cut;
    return {message.role, message.content.substr(0, cut) + "..."};
}

TextResult<ChatPrompt> assemble_chat_prompt(const LlmPipeline& pipeline,
                                            const ChatReplyRequest& request) {
    const LlmContextConfig& config = pipeline.config;
    const WritingStyle style = request.writing_style ? parse_writing_style(*request.writing_style)
                                                     : WritingStyle::Creative;
    std::string system_text(chat_style_prompt(style, config.tier));
    if (!request.system_text.empty() && request.system_text != GENERIC_SYSTEM_TEXT) {
        system_text += "\n" + request.system_text;
    }
    log::write(log::Level::Info, TARGET, "chat context resolved",
               {{"mode", "chat"},
                {"style", boost::describe::enum_to_string(style, "")},
                {"tier", debug_text(config.tier)},
                {"writing_style_raw", request.writing_style.value_or("none")}});

    // Signed, so that the subtractions below can drop under zero instead of wrapping: with a
    // context of 2048 and 1700 system tokens the message limit is -116, and every message is
    // refused.
    const auto ctx_size = static_cast<std::int64_t>(config.ctx_size);
    const std::string system_block = chatml_turn("system", system_text);
    const std::string user_block =
        chatml_turn("user", request.message) + std::string(ASSISTANT_HEADER);
    const std::int64_t system_tokens = count_tokens(pipeline.model, system_block);
    const std::int64_t user_tokens = count_tokens(pipeline.model, user_block);
    log::write(log::Level::Info, TARGET, "chat prompt budget",
               {{"ctx_size", ctx_size},
                {"system_tokens", system_tokens},
                {"user_tokens", user_tokens},
                {"history_len", request.history.size()}});
    if (user_tokens > ctx_size - system_tokens - MESSAGE_RESERVE) {
        return std::unexpected<std::string>("Message too long for local model. Try shortening it.");
    }

    // With a context of 4096, 600 system tokens and 100 user tokens, the message limit is 3032 and
    // the history budget 3012. Having passed the check above leaves at least 464 - 384 = 80 tokens
    // here, but an earlier summary is charged next and may push the budget below zero; then no
    // message is kept.
    std::int64_t history_budget = ctx_size - system_tokens - HISTORY_RESERVE - user_tokens;
    if (request.previous_summary) {
        history_budget -= count_tokens(pipeline.model, summary_turn(*request.previous_summary));
    }
    // Shortened before counting, so the budget measures the same text that goes into the prompt or
    // to the summarizer.
    std::vector<chat::ChatMessagePayload> shortened;
    shortened.reserve(request.history.size());
    for (const auto& message : request.history)
        shortened.push_back(shorten_history_message(message));

    // Newest first: the first message that does not fit ends the walk.
    std::int64_t remaining = history_budget;
    std::size_t kept_count = 0;
    // Stopping at the first misfit keeps the history free of gaps. With a budget of 1000 and
    // messages of 300, 500 and 900 tokens from the newest back, two are kept and 200 tokens
    // remain; an older message of 50 is not tried.
    while (kept_count < std::min(VERBATIM_MESSAGES, shortened.size())) {
        const std::int64_t tokens = count_tokens(
            pipeline.model, message_turn(shortened[shortened.size() - 1 - kept_count]));
        if (tokens > remaining) break;
        remaining -= tokens;
        ++kept_count;
    }
    // These spans point into `shortened`, which must not change while they are in use.
    const std::span<const chat::ChatMessagePayload> all(shortened);
    const auto dropped = all.first(all.size() - kept_count);
    const auto kept = all.last(kept_count);
    log::write(log::Level::Info, TARGET, "chat history allocation",
               {{"history_budget", history_budget},
                {"kept", kept.size()},
                {"dropped", dropped.size()},
                {"remaining", remaining}});

    // The earlier summary stays in place when nothing was dropped or when summarizing fails. In
    // the second case the dropped messages are missing from the prompt, but the chat goes on.
    std::optional<std::string> summary = request.previous_summary;
    if (!dropped.empty()) {
        if (auto made = summarize_messages(pipeline, dropped, request.previous_summary)) {
            summary = std::move(*made);
        } else {
            log::write(log::Level::Warn, TARGET, "summarization failed", {{"error", made.error()}});
        }
    }

    std::string prompt = prompt_text(system_block, summary, kept, user_block);
    // The budget charged only the earlier summary, and a new one may be longer, so the whole
    // prompt is measured again. At a context of 4096, a prompt of 3800 tokens needs 4184 with the
    // reserve and is rebuilt without the summary. `summary` itself is kept and still returned to
    // the caller.
    if (summary) {
        const std::int64_t with_reserve = count_tokens(pipeline.model, prompt) + HISTORY_RESERVE;
        if (ctx_size < with_reserve) {
            log::write(log::Level::Warn, "local_llm",
                       fmt::format("[local_llm] prompt overflows after summary ({} tokens), "
                                   "rebuilding without summary",
                                   with_reserve));
            prompt = prompt_text(system_block, std::nullopt, kept, user_block);
        }
    }
    const std::int64_t prompt_tokens = count_tokens(pipeline.model, prompt);
    const std::int64_t available = std::max<std::int64_t>(ctx_size - prompt_tokens, 0);
    log::write(
        log::Level::Info, TARGET, "chat inference start",
        {{"prompt_tokens", prompt_tokens}, {"available", available}, {"ctx_size", ctx_size}});
    // With 4000 prompt tokens in a context of 4096, only 96 are left for the answer, and the
    // request is refused.
    if (available < ANSWER_RESERVE) {
        return std::unexpected<std::string>(
            "Conversation too long for local model. Start a new chat.");
    }
    // The level is asked first to avoid copying the tail when nobody logs it.
    if (log::enabled(log::Level::Debug, TARGET)) {
        log::write(log::Level::Debug, TARGET, "chat prompt tail",
                   {{"tail", std::string(utf8_tail(prompt, TAIL_BYTES))}});
    }
    // The answer never gets more than the context has left: a configured 1024 with 700 available
    // gives 700.
    return ChatPrompt{.text = std::move(prompt),
                      .summary = std::move(summary),
                      .sampling = chat_sampling(style),
                      .max_new_tokens = std::min<std::int64_t>(config.n_predict, available)};
}

// The order of the tests decides the reason: an end-of-text token wins over everything and leaves
// the answer untouched, and an abort or stop wins over a detected loop.
FinishedReply finish_chat_reply(const GenerationOutcome& outcome) {
    FinishedReply finished{.response = outcome.text};
    if (outcome.hit_eos) return finished;
    if (outcome.user_abort || outcome.stopped) {
        finished.stop_reason = ChatStopReason::Aborted;
    } else if (outcome.loop) {
        finished.stop_reason = ChatStopReason::RepetitionLoop;
    } else {
        finished.stop_reason = ChatStopReason::TokenLimit;
    }
    std::string& text = finished.response;
    if (text.empty()) return finished;
    // A break within the last 500 bytes ends a paragraph the limit cut short.
    const std::size_t paragraph = text.rfind("\n\n");
    // For 1800 bytes the window starts at 1300: a last break at 1500 cuts the text there, one at
    // 900 leaves it whole. A text under 500 bytes gets a start of 0, and as the break must lie
    // beyond it, the cut never empties the answer.
    const auto window_start =
        std::max<std::int64_t>(static_cast<std::int64_t>(text.size()) - PARAGRAPH_CUT_WINDOW, 0);
    if (paragraph != std::string::npos && static_cast<std::int64_t>(paragraph) > window_start) {
        text.resize(paragraph);
    }
    text += outcome.loop ? REPETITION_NOTE : LIMIT_NOTE;
    return finished;
}

TextResult<ChatReply> generate_chat_reply(const LlmPipeline& pipeline,
                                          const ChatReplyRequest& request) {
    auto prompt = assemble_chat_prompt(pipeline, request);
    if (!prompt) return std::unexpected(prompt.error());
    GenerationControl control{.abort = request.abort, .stop = request.stop};
    // The wrapper answers Continue for every piece, so the listener cannot end the run; `abort`
    // and `stop` are passed for that. It holds `request` by reference, which outlives the
    // generation call below.
    if (request.on_piece) {
        control.on_piece = [&request](std::string_view piece) {
            request.on_piece(piece);
            return PieceVerdict::Continue;
        };
    }
    auto outcome =
        run_generation(pipeline, prompt->text, prompt->sampling, prompt->max_new_tokens, control);
    if (!outcome) return std::unexpected(outcome.error());
    log::write(log::Level::Info, TARGET, "chat response complete",
               {{"response_len", outcome->text.size()},
                {"hit_eos", outcome->hit_eos},
                {"user_abort", outcome->user_abort},
                {"loop_abort",
                 outcome->loop ? boost::describe::enum_to_string(*outcome->loop, "") : "none"},
                {"think_force_closed", outcome->think_force_closed}});
    // Pieces already handed to the listener are not taken back, so the returned response can
    // differ from them: it may lose a cut-off last paragraph and gain a note.
    FinishedReply finished = finish_chat_reply(*outcome);
    return ChatReply{.response = std::move(finished.response),
                     .summary = std::move(prompt->summary),
                     .stop_reason = finished.stop_reason};
}

}  // namespace tolvane::local_llm
