#pragma once
// The sampler chain of one generation (the summariser has its own fixed
// one): penalties, DRY (when on), top-k (when
// on), min-p, XTC (when on), temperature and the seeded final draw. It draws
// from the last logits of a session and remembers what it drew, so the
// penalties see every generated token.
//
// Errors: none. Threads: one generation's thread.

#include <cstdint>
#include <memory>

#include "local_llm/llama_model.hpp"
#include "local_llm/sampling_config.hpp"

struct llama_sampler;

namespace tolvane::local_llm {

class LlamaSession;

class SamplerChain {
public:
    // `ctx_size` bounds DRY's window. Logs the chain at DEBUG under `llm`.
    SamplerChain(const LlamaModel& model, const SamplingConfig& config, std::uint32_t ctx_size);
    // The summariser's fixed chain: penalties over the last 256 tokens (repeat
    // 1.1), temperature 0.3, top-p 0.9 and the seeded final draw.
    static SamplerChain for_summary(const LlamaModel& model);

    // Draws a token from the session's last logits and accepts it.
    Token sample(LlamaSession& session);
    // Lets the chain see a token it did not draw (a forced one).
    void accept(Token token);
    int length() const;

private:
    struct Free {
        void operator()(llama_sampler* chain) const;
    };
    SamplerChain();
    std::unique_ptr<llama_sampler, Free> m_chain;
};

}  // namespace tolvane::local_llm
