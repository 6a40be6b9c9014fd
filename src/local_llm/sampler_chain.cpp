/*
 * Assembles a llama.cpp sampler chain and draws tokens through it. Both ways of building start
 * from an empty chain made by the private default constructor, then add stages in the order the
 * candidates pass through them. One unique_ptr owns the chain, and the chain owns the stages added
 * to it. Stages that track past tokens keep that history for the life of the object.
 */
#include "local_llm/sampler_chain.hpp"

#include <llama.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "infra/log.hpp"
#include "local_llm/llama_session.hpp"

namespace tolvane::local_llm {
namespace {

// Shared by the XTC stage and the final draw; being fixed, it makes a fresh chain repeat its draws
// for the same logits.
constexpr std::uint32_t SEED = 42;
// A repeat may grow to two tokens before DRY penalises the token that would extend it. The penalty
// is multiplier * base^(n - 2) for a repeat of n tokens: with base 1.75 and n = 4, 3.0625 times
// the multiplier.
constexpr std::int32_t DRY_ALLOWED_LENGTH = 2;
constexpr std::array<const char*, 4> DRY_BREAKERS = {"\n", ":", "\"", "*"};

}  // namespace

void SamplerChain::Free::operator()(llama_sampler* chain) const {
    llama_sampler_free(chain);
}

SamplerChain::SamplerChain()
    : m_chain(llama_sampler_chain_init(llama_sampler_chain_default_params())) {}

SamplerChain SamplerChain::for_summary(const LlamaModel& model) {
    constexpr std::int32_t LAST_N = 256;
    constexpr float REPEAT_PENALTY = 1.1F;
    constexpr float TEMPERATURE = 0.3F;
    constexpr float TOP_P = 0.9F;
    SamplerChain summary;
    llama_sampler* chain = summary.m_chain.get();
    llama_sampler_chain_add(
        chain, llama_sampler_init_penalties(llama_vocab_n_tokens(model.vocab()), LAST_N,
                                            REPEAT_PENALTY, 0.0F, 0.0F));
    llama_sampler_chain_add(chain, llama_sampler_init_temp(TEMPERATURE));
    llama_sampler_chain_add(chain, llama_sampler_init_top_p(TOP_P, 1));
    // The draw has to come last: the earlier stages only reweight or drop candidates, and this one
    // selects the token.
    llama_sampler_chain_add(chain, llama_sampler_init_dist(SEED));
    return summary;
}

// Delegating first means m_chain already owns the chain if a later step throws.
SamplerChain::SamplerChain(const LlamaModel& model, const SamplingConfig& config,
                           std::uint32_t ctx_size)
    : SamplerChain() {
    llama_sampler* chain = m_chain.get();
    llama_sampler_chain_add(chain, llama_sampler_init_penalties(llama_vocab_n_tokens(model.vocab()),
                                                                config.repeat_last_n,
                                                                config.repeat_penalty, 0.0F, 0.0F));
    const bool has_dry = config.dry_multiplier > 0.0F;
    if (has_dry) {
        // Compared as 64-bit signed values so that a negative setting survives: with a context of
        // 4096, a window of 8192 becomes 4096 and the default -1 stays -1.
        const std::int64_t window = std::min<std::int64_t>(ctx_size, config.dry_penalty_last_n);
        llama_sampler_chain_add(
            chain, llama_sampler_init_dry(model.vocab(), config.dry_multiplier, config.dry_base,
                                          DRY_ALLOWED_LENGTH, static_cast<std::int32_t>(window),
                                          const_cast<const char**>(DRY_BREAKERS.data()),
                                          DRY_BREAKERS.size()));
    }
    const bool has_top_k = config.top_k >= 1;
    if (has_top_k) llama_sampler_chain_add(chain, llama_sampler_init_top_k(config.top_k));
    llama_sampler_chain_add(chain, llama_sampler_init_min_p(config.min_p, 1));
    const bool has_xtc = config.xtc_probability > 0.0F;
    if (has_xtc) {
        llama_sampler_chain_add(
            chain, llama_sampler_init_xtc(config.xtc_probability, config.xtc_threshold, 1, SEED));
    }
    llama_sampler_chain_add(chain, llama_sampler_init_temp(config.temperature));
    // With the default configuration this is the fifth stage; with DRY and XTC also on it is the
    // seventh.
    llama_sampler_chain_add(chain, llama_sampler_init_dist(SEED));
    if (log::enabled(log::Level::Debug, "llm")) {
        log::write(
            log::Level::Debug, "llm",
            fmt::format("sampler chain: penalties \u2192 {} \u2192 {} \u2192 min_p \u2192 {} "
                        "\u2192 temp \u2192 dist",
                        has_dry ? "DRY" : "\u00b7", has_top_k ? "top_k" : "\u00b7",
                        has_xtc ? "XTC" : "\u00b7"),
            {{"chain_len", length()},
             {"has_dry", has_dry},
             {"has_top_k", has_top_k},
             {"has_xtc", has_xtc}});
    }
}

// llama_sampler_sample also accepts the token it picks, so passing that token to accept() as well
// would count it twice in the penalties.
Token SamplerChain::sample(LlamaSession& session) {
    return llama_sampler_sample(m_chain.get(), session.handle(), -1);
}

void SamplerChain::accept(Token token) {
    llama_sampler_accept(m_chain.get(), token);
}

int SamplerChain::length() const {
    return llama_sampler_chain_n(m_chain.get());
}

}  // namespace tolvane::local_llm
