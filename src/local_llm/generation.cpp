#include "local_llm/generation.hpp"

#include <algorithm>
#include <chrono>

#include "infra/log.hpp"
#include "local_llm/llama_session.hpp"
#include "local_llm/piece_decoder.hpp"
#include "local_llm/sampler_chain.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::string_view TARGET = "llm";
constexpr std::int64_t ABORT_CHECK_EVERY = 32;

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

std::string trimmed(std::string_view text) {
    constexpr std::string_view SPACE = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(SPACE);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(SPACE) - first + 1));
}

bool raised(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load(std::memory_order_acquire);
}

}  // namespace

TextResult<GenerationOutcome> run_generation(const LlmPipeline& pipeline, std::string_view prompt,
                                             const SamplingConfig& sampling,
                                             std::int64_t max_new_tokens,
                                             const GenerationControl& control) {
    log_sampling(sampling, max_new_tokens);
    auto tokens = pipeline.model.tokenize(prompt, AddStartToken::Yes);
    if (!tokens) return std::unexpected("tokenization failed: " + tokens.error());
    const std::uint32_t ctx_size = pipeline.config.ctx_size;
    const SessionLimits limits{.ctx_size = ctx_size, .batch_size = ctx_size};
    const auto prompt_tokens = static_cast<std::int64_t>(tokens->size());
    // Refused before a context exists: the sentence, and no allocation for it.
    if (auto refusal = prompt_refusal(prompt_tokens, limits)) return std::unexpected(*refusal);

    auto session = LlamaSession::create(pipeline.model, limits);
    if (!session) return std::unexpected(session.error());
    if (auto decoded = session->decode_prompt(*tokens); !decoded) {
        return std::unexpected(decoded.error());
    }
    SamplerChain chain(pipeline.model, sampling, ctx_size);

    const std::int64_t limit =
        std::min<std::int64_t>(ctx_size, prompt_tokens + std::max<std::int64_t>(0, max_new_tokens));
    const auto started = std::chrono::steady_clock::now();
    GenerationOutcome outcome;
    PieceDecoder decoder;
    std::string output;
    while (session->position() < limit) {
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
        const Token token = chain.sample(*session);
        if (pipeline.model.is_end_of_generation(token)) {
            outcome.hit_eos = true;
            break;
        }
        auto bytes = pipeline.model.piece(token);
        if (!bytes) return std::unexpected("token decode failed: " + bytes.error());
        const std::string piece = decoder.push(*bytes);
        output += piece;
        if (!piece.empty() && control.on_piece && control.on_piece(piece) == PieceVerdict::Stop) {
            outcome.stopped = true;
            break;
        }
        if (auto fed = session->decode_next(token); !fed) return std::unexpected(fed.error());
        ++outcome.n_generated;
    }
    output += decoder.finish();

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    const double seconds = elapsed.count();
    log::write(
        log::Level::Info, TARGET, "inference complete (config)",
        {{"n_generated", outcome.n_generated},
         {"elapsed_ms", seconds * 1000.0},
         {"tok_per_sec", seconds > 0 ? static_cast<double>(outcome.n_generated) / seconds : 0.0}});
    if (!outcome.hit_eos) {
        log::write(log::Level::Info, TARGET, "generation truncated",
                   {{"n_generated", outcome.n_generated}, {"limit", limit}});
    }
    outcome.text = trimmed(output);
    return outcome;
}

std::int64_t count_tokens(const LlamaModel& model, std::string_view text) {
    if (auto tokens = model.tokenize(text, AddStartToken::No)) {
        return static_cast<std::int64_t>(tokens->size());
    }
    return static_cast<std::int64_t>(text.size() / 4);
}

}  // namespace tolvane::local_llm
