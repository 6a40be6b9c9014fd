/*
 * Generates a reply token by token: sample a token, turn its bytes into text, follow whether that
 * text lies in a reasoning section, then feed the token back so that the next sample builds on it.
 * The raw text, reasoning included, gathers in one string and is stripped after the loop, while
 * the caller's callback gets pieces from outside the sections as they arrive. An end token, a
 * stop, an abort and a detected loop each set their own mark in the outcome; running into the
 * limit sets none. A failed piece lookup or feed returns an error instead, and the text so far is
 * lost.
 */
#include "local_llm/generation.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include <boost/describe/enum_to_string.hpp>

#include "infra/log.hpp"
#include "infra/unicode_space.hpp"
#include "local_llm/piece_decoder.hpp"
#include "local_llm/prompt_session.hpp"
#include "local_llm/reasoning_tracker.hpp"
#include "local_llm/sampler_chain.hpp"
#include "local_llm/think_blocks.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::string_view TARGET = "llm";
constexpr std::int64_t ABORT_CHECK_EVERY = 32;
constexpr std::int64_t LOOP_CHECK_EVERY = 64;
// The recent ids the detector reads: cut back to the last 1024 past 1280.
constexpr std::size_t RECENT_MAX = 1280;
constexpr std::ptrdiff_t RECENT_KEPT = 1024;
constexpr std::string_view FORCED_CLOSE = "</think>\n";
// The most tokens an answer gets after its reasoning was closed by force.
constexpr std::int64_t ANSWER_BUDGET = 1536;

void log_sampling(const SamplingConfig& s, std::int64_t max_new_tokens) {
    log::write(log::Level::Info, TARGET, "sampling config",
               {{"temperature", s.temperature},
                {"min_p", s.min_p},
                {"repeat_penalty", s.repeat_penalty},
                {"repeat_last_n", s.repeat_last_n},
                {"top_k", s.top_k},
                {"xtc_probability", s.xtc_probability},
                {"xtc_threshold", s.xtc_threshold},
                {"dry_multiplier", s.dry_multiplier},
                {"dry_base", s.dry_base},
                {"dry_penalty_last_n", s.dry_penalty_last_n},
                {"max_new_tokens", max_new_tokens}});
}

// A null flag counts as not raised, so callers may leave out either one.
bool raised(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load(std::memory_order_acquire);
}

// Whether the section just extended must be closed now; a negative budget
// never closes one.
bool over_budget(std::int32_t budget, std::int64_t think_tokens, std::int64_t n_generated) {
    if (budget == 0) {
        log::write(log::Level::Info, TARGET,
                   "unexpected <think> with reasoning_budget=0, force-closing",
                   {{"think_tokens", think_tokens}, {"n_generated", n_generated}});
        return true;
    }
    // The budget is reached, not passed: with a budget of 100, a count of 99 goes on and 100
    // closes the section.
    if (budget > 0 && think_tokens >= budget) {
        log::write(log::Level::Info, TARGET, "think budget exceeded, force-closing <think> block",
                   {{"think_tokens", think_tokens},
                    {"n_generated", n_generated},
                    {"reasoning_budget", budget}});
        return true;
    }
    return false;
}

// Can lower the limit but never raise it. At position 3000 with a limit of 8192 the new limit is
// 4536; at position 7000 the sum of 8536 lies past 8192, so the old limit stays.
std::int64_t capped_after_close(std::int64_t n_cur, std::int64_t limit) {
    const std::int64_t capped =
        std::min<std::int64_t>(n_cur + ANSWER_BUDGET, std::numeric_limits<std::int32_t>::max());
    if (capped >= limit) return limit;
    log::write(log::Level::Info, TARGET, "capping answer budget after think force-close",
               {{"old_limit", limit},
                {"new_limit", capped},
                {"n_cur", n_cur},
                {"answer_budget", ANSWER_BUDGET}});
    return capped;
}

}  // namespace

TextResult<GenerationOutcome> run_generation(const LlmPipeline& pipeline, std::string_view prompt,
                                             const SamplingConfig& sampling,
                                             std::int64_t max_new_tokens,
                                             const GenerationControl& control) {
    log_sampling(sampling, max_new_tokens);
    auto started_session = start_prompt_session(pipeline, prompt);
    if (!started_session) return std::unexpected(started_session.error());
    LlamaSession& session = started_session->session;
    const std::uint32_t ctx_size = pipeline.config.ctx_size;
    const std::int32_t budget = pipeline.config.reasoning_budget;
    SamplerChain chain(pipeline.model, sampling, ctx_size);

    // The limit is a position in the context, prompt included. A prompt of 3000 tokens with 2048
    // new ones allowed in a context of 4096 gives 4096, which leaves room for 1096. A negative
    // allowance counts as zero.
    std::int64_t limit = std::min<std::int64_t>(
        ctx_size, started_session->prompt_tokens + std::max<std::int64_t>(0, max_new_tokens));
    const auto started = std::chrono::steady_clock::now();
    GenerationOutcome outcome;
    PieceDecoder decoder;
    ReasoningTracker reasoning;
    std::vector<Token> recent;
    std::string output;
    // The count rises only after a successful decode. It therefore includes the tokens of a forced
    // close, but not the end token or a token that was sampled and never fed.
    const auto feed = [&](Token token) -> TextResult<void> {
        if (auto fed = session.decode_next(token); !fed) return fed;
        ++outcome.n_generated;
        return {};
    };
    while (session.position() < limit) {
        // Read on every pass, before sampling, so an unload waits for one token at most; the abort
        // flag below is read far less often.
        if (raised(control.stop)) {
            outcome.stopped = true;
            break;
        }
        if (outcome.n_generated != 0 && outcome.n_generated % ABORT_CHECK_EVERY == 0 &&
            raised(control.abort)) {
            log::write(log::Level::Info, TARGET, "chat inference aborted",
                       {{"n_generated", outcome.n_generated}});
            outcome.user_abort = true;
            break;
        }
        const Token token = chain.sample(session);
        // Tested before the token is stored, so the end token reaches neither the loop detector
        // nor the text.
        if (pipeline.model.is_end_of_generation(token)) {
            outcome.hit_eos = true;
            break;
        }
        // Stored before the check so that the detector sees the newest token. A token that
        // completes a loop is left out of the text, because the break comes before its piece is
        // added.
        recent.push_back(token);
        if (outcome.n_generated != 0 && outcome.n_generated % LOOP_CHECK_EVERY == 0) {
            if (const auto kind = detect_repetition_loop(recent)) {
                log::write(log::Level::Warn, TARGET,
                           "repetition loop detected, force-stopping generation",
                           {{"n_generated", outcome.n_generated},
                            {"reason", boost::describe::enum_to_string(*kind, "")}});
                outcome.loop = kind;
                break;
            }
        }
        // Trimming in batches keeps the erase rare: at 1281 ids the oldest 257 go, and the next
        // trim comes 257 tokens later.
        if (recent.size() > RECENT_MAX) recent.erase(recent.begin(), recent.end() - RECENT_KEPT);

        auto bytes = pipeline.model.piece(token);
        if (!bytes) return std::unexpected("token decode failed: " + bytes.error());
        const std::string piece = decoder.push(*bytes);
        // Must be read before the push, which can change it. Requiring both states to be outside
        // keeps the pieces that open or close a section away from the callback.
        const bool was_inside = reasoning.inside();
        const bool inside = reasoning.push(piece);
        output += piece;
        if (!was_inside && !inside && !piece.empty() && control.on_piece &&
            control.on_piece(piece) == PieceVerdict::Stop) {
            outcome.stopped = true;
            break;
        }
        if (inside && over_budget(budget, reasoning.think_tokens(), outcome.n_generated)) {
            // The token that went over is kept in the text but never fed.
            output += FORCED_CLOSE;
            if (auto closing = pipeline.model.tokenize(FORCED_CLOSE, AddStartToken::No)) {
                for (const Token close_token : *closing) {
                    // The limit, not the context, ends a close that runs out of room.
                    if (session.position() >= limit) break;
                    if (auto fed = feed(close_token); !fed) return std::unexpected(fed.error());
                    // These tokens did not come from the chain's own sampling, so it has to be
                    // told about them.
                    chain.accept(close_token);
                }
            }
            // The closing text never passes through the tracker's push. Without this call the next
            // piece would still count as inside and be closed again.
            reasoning.force_close();
            // Taken after the closing tokens were fed, so they do not use up the answer's
            // allowance.
            limit = capped_after_close(session.position(), limit);
            outcome.think_force_closed = true;
            continue;
        }
        if (auto fed = feed(token); !fed) return std::unexpected(fed.error());
    }
    // Adds what the decoder still holds after the last token; this remainder goes into the text
    // but not to the callback.
    output += decoder.finish();

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    const double seconds = elapsed.count();
    log::write(
        log::Level::Info, TARGET, "inference complete (config)",
        {{"n_generated", outcome.n_generated},
         {"elapsed_ms", seconds * 1000.0},
         {"tok_per_sec", seconds > 0 ? static_cast<double>(outcome.n_generated) / seconds : 0.0}});
    // Covers each exit without an end token, so a stop, an abort and a loop are logged here as
    // well as the limit.
    if (!outcome.hit_eos) {
        log::write(log::Level::Info, TARGET, "generation truncated",
                   {{"n_generated", outcome.n_generated}, {"limit", limit}});
    }
    // Trimming comes second because removing a section can leave blank space at the edge: a
    // reasoning section followed by two newlines and "Hi" should give "Hi".
    outcome.text = std::string(trim_unicode_space(strip_think_blocks(output)));
    return outcome;
}

// Counts without a start token, so that pieces of a prompt can be measured separately without each
// adding one.
std::int64_t count_tokens(const LlamaModel& model, std::string_view text) {
    if (auto tokens = model.tokenize(text, AddStartToken::No)) {
        return static_cast<std::int64_t>(tokens->size());
    }
    // When tokenizing fails, estimates one token per four bytes, rounded down: 10 bytes give 2,
    // and 3 bytes give 0.
    return static_cast<std::int64_t>(text.size() / 4);
}

}  // namespace tolvane::local_llm
