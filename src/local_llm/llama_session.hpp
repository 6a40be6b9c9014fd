#pragma once
// One llama context with its batch: the prompt decoded in one call, then one
// token at a time. Every generation makes its own session and frees it when
// it ends, so sessions on one model share only the weights.
//
// The limits are checked here, before llama.cpp sees anything: a prompt that
// does not fit the context or the logical batch, and a token past the end of
// the context, are refused with a sentence instead of reaching one of
// llama.cpp's assertions.
//
// Errors: text ("context creation failed: ...", the refusals, llama.cpp's
// decode failures). Threads: one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "infra/result.hpp"
#include "local_llm/llama_model.hpp"

struct llama_context;

namespace tolvane::local_llm {

struct SessionLimits {
    // The context length and the logical batch, in tokens; both at least 1.
    std::uint32_t ctx_size = 0;
    std::uint32_t batch_size = 0;
};

// Why a prompt of `prompt_tokens` cannot be decoded under `limits`, or
// nothing when it can: the checks of LlamaSession::decode_prompt, for callers
// that refuse before they make a session.
std::optional<std::string> prompt_refusal(std::int64_t prompt_tokens, SessionLimits limits);

class LlamaSession {
public:
    static TextResult<LlamaSession> create(const LlamaModel& model, SessionLimits limits);
    ~LlamaSession();
    LlamaSession(LlamaSession&&) noexcept;
    LlamaSession& operator=(LlamaSession&&) = delete;

    // Decodes the prompt at positions 0, 1, ... with logits for its last
    // token only.
    TextResult<void> decode_prompt(std::span<const Token> prompt);
    // Decodes one token at the next position, with logits.
    TextResult<void> decode_next(Token token);

    // Tokens decoded so far: the next position.
    std::int64_t position() const { return m_position; }
    llama_context* handle() { return m_context.get(); }

private:
    struct Free {
        void operator()(llama_context* context) const;
    };
    struct Batch;
    LlamaSession(llama_context* context, SessionLimits limits);
    TextResult<void> decode(std::span<const Token> tokens);

    std::unique_ptr<llama_context, Free> m_context;
    std::unique_ptr<Batch> m_batch;
    SessionLimits m_limits;
    std::int64_t m_position = 0;
};

}  // namespace tolvane::local_llm
