/*
 * Turns chat messages into a short summary by building a prompt, generating from it and cleaning
 * the result. summarize_messages drives the work: it measures the prompt first, and either
 * generates directly or calls itself on two halves of the list. Each generation starts its own
 * session and sampler chain, so nothing carries over between halves or into the condensing pass
 * except the text put in the prompt.
 */
#include "local_llm/summarize.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "infra/log.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"
#include "local_llm/chatml.hpp"
#include "local_llm/generation.hpp"
#include "local_llm/piece_decoder.hpp"
#include "local_llm/prompt_session.hpp"
#include "local_llm/sampler_chain.hpp"
#include "local_llm/think_blocks.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::string_view TARGET = "llm";
// Serves both as the cap on new tokens and as the room the prompt must leave, so changing it also
// moves the point where a conversation is split.
constexpr std::int64_t SUMMARY_TOKENS = 150;
constexpr std::int64_t CONDENSE_ABOVE = 300;
constexpr std::size_t PREVIEW_BYTES = 200;

}  // namespace

// Also used by summarize_messages to measure the request, so the text that is counted is the text
// that is generated from.
std::string summary_prompt(std::span<const chat::ChatMessagePayload> messages,
                           const std::optional<std::string>& previous_summary) {
    std::string request;
    if (previous_summary) request += fmt::format("Previous context: {}\n\n", *previous_summary);
    request += "Summarize this conversation concisely:\n";
    for (const auto& message : messages) {
        request += fmt::format("{}: {}\n", message.role, message.content);
    }
    return chatml_turn("user", request) + std::string(ASSISTANT_HEADER);
}

namespace {

std::string condense_prompt(std::string_view summary) {
    return chatml_turn("user",
                       fmt::format("Condense this summary into a shorter version:\n{}", summary)) +
           std::string(ASSISTANT_HEADER);
}

void log_think_overhead(std::string_view raw) {
    const std::size_t open = raw.find(THINK_OPEN);
    const std::size_t close = raw.find(THINK_CLOSE);
    if (open == std::string_view::npos || close == std::string_view::npos) return;
    // Signed arithmetic keeps a closing tag that precedes the opening one from wrapping to a huge
    // number. For "<think>ab</think>cd" this is 9 + 8 - 0 = 17 of 19 bytes, about 89 percent.
    const auto think_chars =
        static_cast<std::int64_t>(close + THINK_CLOSE.size()) - static_cast<std::int64_t>(open);
    log::write(log::Level::Info, TARGET, "think overhead",
               {{"think_chars", think_chars},
                {"total_chars", raw.size()},
                {"pct", static_cast<double>(think_chars) /
                            static_cast<double>(std::max<std::size_t>(raw.size(), 1)) * 100.0}});
}

}  // namespace

TextResult<SummaryText> generate_summary_text(const LlmPipeline& pipeline,
                                              std::string_view prompt) {
    log::write(log::Level::Debug, TARGET, "tokenizing prompt", {{"chars", prompt.size()}});
    auto started_session = start_prompt_session(pipeline, prompt);
    if (!started_session) return std::unexpected(started_session.error());
    log::write(log::Level::Debug, TARGET, "prompt tokenized",
               {{"tokens", started_session->prompt_tokens}});
    LlamaSession& session = started_session->session;
    SamplerChain chain = SamplerChain::for_summary(pipeline.model);

    // The limit is a position in the context, prompt included. With a context of 4096, a prompt of
    // 1000 tokens stops at 1150, while one of 4000 stops at 4096 after at most 96 new tokens.
    const std::int64_t limit = std::min<std::int64_t>(
        pipeline.config.ctx_size, started_session->prompt_tokens + SUMMARY_TOKENS);
    const auto started = std::chrono::steady_clock::now();
    SummaryText result;
    std::int64_t n_generated = 0;
    PieceDecoder decoder;
    std::string raw;
    while (session.position() < limit) {
        const Token token = chain.sample(session);
        // Checked before the piece is added, so an end token never reaches the text, the session
        // or the count.
        if (pipeline.model.is_end_of_generation(token)) {
            log::write(log::Level::Info, TARGET, "EOG stopped",
                       {{"token_id", token},
                        {"eos_id", pipeline.model.end_of_sequence()},
                        {"text", pipeline.model.piece(token).value_or("")},
                        {"n_generated", n_generated}});
            result.hit_eos = true;
            break;
        }
        auto bytes = pipeline.model.piece(token);
        if (!bytes) return std::unexpected("token decode failed: " + bytes.error());
        // A token's bytes may end inside a multi-byte character, so all pieces go through one
        // decoder, and finish() after the loop collects what it still holds.
        raw += decoder.push(*bytes);
        // Feeding the token back produces the logits for the next draw; without it the next sample
        // would read the old ones.
        if (auto fed = session.decode_next(token); !fed) return std::unexpected(fed.error());
        ++n_generated;
    }
    raw += decoder.finish();

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    const double seconds = elapsed.count();
    log::write(log::Level::Info, TARGET, "inference complete",
               {{"n_generated", n_generated},
                {"elapsed_ms", seconds * 1000.0},
                {"tok_per_sec", seconds > 0 ? static_cast<double>(n_generated) / seconds : 0.0}});
    log_think_overhead(raw);
    log::write(log::Level::Debug, TARGET, "raw output before strip",
               {{"chars", raw.size()}, {"preview", std::string(utf8::prefix(raw, PREVIEW_BYTES))}});
    const std::string stripped = strip_think_blocks(raw);
    // Without an end token the loop stopped at the limit. The cut text is still returned, with
    // hit_eos left false.
    if (!result.hit_eos) {
        log::write(log::Level::Info, TARGET, "generation truncated",
                   {{"n_generated", n_generated}, {"limit", limit}});
    }
    result.text = std::string(trim_unicode_space(stripped));
    log::write(log::Level::Debug, TARGET, "inference result", {{"result", result.text}});
    return result;
}

TextResult<std::string> summarize_messages(const LlmPipeline& pipeline,
                                           std::span<const chat::ChatMessagePayload> messages,
                                           const std::optional<std::string>& previous_summary) {
    const std::string prompt = summary_prompt(messages, previous_summary);
    const std::int64_t prompt_tokens = count_tokens(pipeline.model, prompt);
    // An exact fit is accepted: with a context of 4096, a prompt of 3946 tokens is generated from
    // directly and one of 3947 is split.
    if (prompt_tokens + SUMMARY_TOKENS > static_cast<std::int64_t>(pipeline.config.ctx_size)) {
        if (messages.empty()) return std::unexpected<std::string>("no messages to summarize");
        // Half of one is zero, so splitting a single message would recurse on the same list
        // without end.
        if (messages.size() == 1) {
            return fmt::format("{}: {}", messages.front().role, messages.front().content);
        }
        // Both halves are non-empty and shorter than the list, so the recursion ends; five
        // messages become two and three.
        const std::size_t half = messages.size() / 2;
        auto first = summarize_messages(pipeline, messages.first(half), previous_summary);
        // The earlier summary moves to the second half here, since the half that was to carry it
        // produced nothing.
        if (!first) return summarize_messages(pipeline, messages.subspan(half), previous_summary);
        auto second = summarize_messages(pipeline, messages.subspan(half), std::nullopt);
        if (!second) return first;
        return *first + "\n" + *second;
    }
    auto summary = generate_summary_text(pipeline, prompt);
    if (!summary) return std::unexpected(summary.error());
    if (summary->text.empty()) {
        return std::unexpected<std::string>("summarization produced empty result");
    }
    // A summary of exactly 300 tokens is kept as it is.
    if (count_tokens(pipeline.model, summary->text) <= CONDENSE_ABOVE) return summary->text;
    auto condensed = generate_summary_text(pipeline, condense_prompt(summary->text));
    if (!condensed) return std::unexpected(condensed.error());
    // An empty second pass falls back to the first summary, whereas an error in that pass fails
    // the whole call.
    return condensed->text.empty() ? summary->text : condensed->text;
}

}  // namespace tolvane::local_llm
