/*
 * Runs one text through an embedding context: create sets up pooling, decode feeds the tokens as
 * sequence 0, and pooled_embedding copies the result out, so decode has to succeed first. Each
 * step clears the thread's stored llama.cpp error before its call, so that a failure is not
 * explained by an older line.
 */
#include "local_llm/llama_embedding.hpp"

#include <llama.h>

#include <limits>

#include "local_llm/llama_backend.hpp"

namespace tolvane::local_llm {
namespace {

std::string logged_or(std::string_view fallback) {
    std::string logged = take_last_llama_error();
    return logged.empty() ? std::string(fallback) : logged;
}

// A batch with room for one input, freed with the call that decoded it.
class Batch {
public:
    // The 0 asks for room for token ids instead of embedding vectors, and the 1 allows one
    // sequence id per token.
    explicit Batch(std::int32_t room) : m_batch(llama_batch_init(room, 0, 1)) {}
    ~Batch() { llama_batch_free(m_batch); }
    // A copy would hold the same pointers and free them a second time.
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    llama_batch& get() { return m_batch; }

private:
    llama_batch m_batch;
};

}  // namespace

void LlamaEmbedding::Free::operator()(llama_context* context) const {
    llama_free(context);
}

LlamaEmbedding::LlamaEmbedding(llama_context* context, std::int32_t output_width)
    : m_context(context), m_output_width(output_width) {}

LlamaEmbedding::~LlamaEmbedding() = default;
LlamaEmbedding::LlamaEmbedding(LlamaEmbedding&&) noexcept = default;

TextResult<LlamaEmbedding> LlamaEmbedding::create(const LlamaModel& model, SessionLimits limits) {
    llama_context_params params = llama_context_default_params();
    params.n_ctx = limits.ctx_size;
    params.n_batch = limits.batch_size;
    params.embeddings = true;
    params.pooling_type = LLAMA_POOLING_TYPE_LAST;
    take_last_llama_error();
    // llama.cpp takes the model as mutable but only reads it here.
    llama_context* context =
        llama_init_from_model(const_cast<llama_model*>(model.handle()), params);
    if (context == nullptr) return std::unexpected(logged_or("no context was made"));
    return LlamaEmbedding(context, llama_model_n_embd_out(model.handle()));
}

TextResult<void> LlamaEmbedding::decode(std::span<const Token> tokens) {
    if (tokens.empty()) return std::unexpected<std::string>("there are no tokens to decode");
    // llama.cpp counts a batch in 32-bit signed integers, so a larger size would not survive the
    // cast below.
    if (tokens.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::unexpected<std::string>("the input has more tokens than a batch can hold");
    }
    const auto count = static_cast<std::int32_t>(tokens.size());
    Batch owned(count);
    llama_batch& batch = owned.get();
    for (std::int32_t i = 0; i < count; ++i) {
        batch.token[i] = tokens[static_cast<std::size_t>(i)];
        batch.pos[i] = i;
        batch.n_seq_id[i] = 1;
        batch.seq_id[i][0] = 0;
        // With three tokens the flags are 0, 0, 1: output is asked for at the last one, which is
        // the token that last-token pooling takes.
        batch.logits[i] = i == count - 1 ? 1 : 0;
    }
    batch.n_tokens = count;
    take_last_llama_error();
    if (const std::int32_t code = llama_decode(m_context.get(), batch); code != 0) {
        return std::unexpected(decode_failure(code));
    }
    return {};
}

TextResult<std::vector<float>> LlamaEmbedding::pooled_embedding() const {
    take_last_llama_error();
    const float* values = llama_get_embeddings_seq(m_context.get(), 0);
    if (values == nullptr) return std::unexpected(logged_or("sequence 0 has no pooled embedding"));
    // The values belong to the context, so they are copied and the result may outlive it. The
    // width was read from the model in create.
    return std::vector<float>(values, values + m_output_width);
}

}  // namespace tolvane::local_llm
