#pragma once
// One llama context that pools embeddings: the whole input decoded as one
// batch, only its last token asking for output, and the pooled (last-token)
// embedding of sequence 0 read back. A context serves one input; callers make
// a fresh one for each text.
//
// Errors: text, llama.cpp's own (the line it logged, or a sentence when it
// logged none); callers put their prefix in front. Threads: one thread at a
// time; the model outlives the context.

#include <memory>
#include <span>
#include <vector>

#include "infra/result.hpp"
#include "local_llm/llama_model.hpp"
#include "local_llm/llama_session.hpp"

struct llama_context;

namespace tolvane::local_llm {

class LlamaEmbedding {
public:
    // A context of `limits.ctx_size` tokens decoding up to `limits.batch_size`
    // at once, with embeddings on and last-token pooling; every other setting
    // is llama.cpp's default.
    static TextResult<LlamaEmbedding> create(const LlamaModel& model, SessionLimits limits);
    ~LlamaEmbedding();
    LlamaEmbedding(LlamaEmbedding&&) noexcept;
    LlamaEmbedding& operator=(LlamaEmbedding&&) = delete;

    // Decodes `tokens` at positions 0, 1, ... of sequence 0 in one batch with
    // room for exactly them. An empty list is refused.
    TextResult<void> decode(std::span<const Token> tokens);
    // The pooled embedding of sequence 0 after decode, as many floats as the
    // model's output width (its embedding width for every model we load).
    TextResult<std::vector<float>> pooled_embedding() const;

private:
    struct Free {
        void operator()(llama_context* context) const;
    };
    LlamaEmbedding(llama_context* context, std::int32_t output_width);

    std::unique_ptr<llama_context, Free> m_context;
    std::int32_t m_output_width = 0;
};

}  // namespace tolvane::local_llm
