/*
 * Feeds a prompt and then single tokens to one llama.cpp context. create must come first, then
 * decode_prompt once, which allocates the batch that each decode_next reuses. Both end in decode,
 * which fills the batch and advances m_position, the count of tokens the context holds. That count
 * sets the next token's position and tells when the context is full.
 */
#include "local_llm/llama_session.hpp"

#include <llama.h>

#include <algorithm>

#include <fmt/format.h>

#include "local_llm/llama_backend.hpp"

namespace tolvane::local_llm {
namespace {

// The smallest batch a session allocates, so that the tokens fed one by one
// never need a new one.
constexpr std::int64_t MIN_BATCH_ROOM = 512;

}  // namespace

struct LlamaSession::Batch {
    explicit Batch(std::int32_t room) : batch(llama_batch_init(room, 0, 1)), capacity(room) {}
    ~Batch() { llama_batch_free(batch); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    llama_batch batch;
    std::int32_t capacity;
};

// The context is tested before the batch, so a prompt that exceeds both is refused with the
// context's size. A prompt exactly as long as a limit passes it.
std::optional<std::string> prompt_refusal(std::int64_t prompt_tokens, SessionLimits limits) {
    if (prompt_tokens <= 0) return "The prompt is empty.";
    if (prompt_tokens > static_cast<std::int64_t>(limits.ctx_size)) {
        return fmt::format(
            "The prompt is {} tokens long, more than the {} tokens the model's context holds.",
            prompt_tokens, limits.ctx_size);
    }
    if (prompt_tokens > static_cast<std::int64_t>(limits.batch_size)) {
        return fmt::format(
            "The prompt is {} tokens long, more than the {} tokens one batch decodes.",
            prompt_tokens, limits.batch_size);
    }
    return std::nullopt;
}

void LlamaSession::Free::operator()(llama_context* context) const {
    llama_free(context);
}

LlamaSession::LlamaSession(llama_context* context, SessionLimits limits)
    : m_context(context), m_limits(limits) {}

// Defaulted here, after Batch is defined, because destroying an owned Batch needs its complete
// type.
LlamaSession::~LlamaSession() = default;
LlamaSession::LlamaSession(LlamaSession&&) noexcept = default;

TextResult<LlamaSession> LlamaSession::create(const LlamaModel& model, SessionLimits limits) {
    // llama.cpp reads an n_ctx of 0 as a request for the model's own size, but prompt_refusal and
    // decode_next compare with the value in limits and would then refuse everything.
    if (limits.ctx_size == 0 || limits.batch_size == 0) {
        return std::unexpected<std::string>(
            "context creation failed: the context and the batch need at least one token");
    }
    llama_context_params params = llama_context_default_params();
    params.n_ctx = limits.ctx_size;
    params.n_batch = limits.batch_size;
    params.no_perf = true;
    take_last_llama_error();
    // llama.cpp takes the model as mutable but only reads it here.
    llama_context* context =
        llama_init_from_model(const_cast<llama_model*>(model.handle()), params);
    if (context == nullptr) {
        std::string logged = take_last_llama_error();
        return std::unexpected("context creation failed: " +
                               (logged.empty() ? std::string("no context was made") : logged));
    }
    return LlamaSession(context, limits);
}

TextResult<void> LlamaSession::decode_prompt(std::span<const Token> prompt) {
    // A second prompt would continue at the current position instead of starting at 0.
    if (m_position != 0) return std::unexpected<std::string>("The prompt was decoded already.");
    const auto count = static_cast<std::int64_t>(prompt.size());
    if (auto refusal = prompt_refusal(count, m_limits)) return std::unexpected(*refusal);
    // The whole prompt goes into one batch, so a prompt of 3000 tokens gets room for 3000, while
    // one of 100 gets 512. The refusal check comes first, so nothing is allocated for a prompt
    // that cannot be decoded.
    m_batch = std::make_unique<Batch>(static_cast<std::int32_t>(std::max(count, MIN_BATCH_ROOM)));
    return decode(prompt);
}

TextResult<void> LlamaSession::decode_next(Token token) {
    if (!m_batch) return std::unexpected<std::string>("No prompt was decoded yet.");
    // Positions start at 0, so with a context of 4096 the last token accepted here goes to
    // position 4095.
    if (m_position >= static_cast<std::int64_t>(m_limits.ctx_size)) {
        return std::unexpected(
            fmt::format("The model's context of {} tokens is full.", m_limits.ctx_size));
    }
    return decode(std::span<const Token>(&token, 1));
}

TextResult<void> LlamaSession::decode(std::span<const Token> tokens) {
    llama_batch& batch = m_batch->batch;
    // Restarting the count reuses the arrays; the entries of the previous call are overwritten
    // from index 0.
    batch.n_tokens = 0;
    for (const Token token : tokens) {
        const std::int32_t i = batch.n_tokens;
        batch.token[i] = token;
        // After a prompt of 10 tokens at positions 0 to 9, m_position is 10 and the next single
        // token gets position 10.
        batch.pos[i] = static_cast<llama_pos>(m_position + i);
        batch.n_seq_id[i] = 1;
        batch.seq_id[i][0] = 0;
        batch.logits[i] = 0;
        ++batch.n_tokens;
    }
    // Only the last token's logits are needed to choose the next one. The index relies on at least
    // one token: prompt_refusal turns away an empty prompt, and decode_next passes exactly one.
    batch.logits[batch.n_tokens - 1] = 1;
    take_last_llama_error();
    if (const std::int32_t code = llama_decode(m_context.get(), batch); code != 0) {
        return std::unexpected(decode_failure(code));
    }
    // Moves on only after success, so a failed decode leaves the count of held tokens as it was.
    m_position += batch.n_tokens;
    return {};
}

}  // namespace tolvane::local_llm
