/*
 * Loads a GGUF model through llama.cpp and turns texts into vectors of unit length. An embed call
 * builds its input, tokenizes it, decodes it in a new context, then reads, normalises and checks
 * the pooled vector, and the first step that fails ends the call with its own error text. Between
 * calls only the backend, the model and the vector width are kept, so nothing of one text carries
 * over to the next.
 */
#include "embedding/embedding_model.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "infra/log.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llama_embedding.hpp"

namespace tolvane::embedding {
namespace {

constexpr std::string_view LOG_TARGET = "studio_lib::embedding::model";
// More layers than any model has: all of them go to the GPU.
constexpr std::int32_t GPU_LAYERS = 1000;

// Unit length; a vector whose squares sum to zero is returned as it is.
std::vector<float> normalised(std::vector<float> values) {
    // {3, 4} sums to 25, so the norm is 5 and the result {0.6, 0.8}. The test on the sum keeps an
    // all-zero vector from being divided by zero, which would fill it with NaN.
    float sum = 0.0F;
    for (const float value : values) sum += value * value;
    if (sum > 0.0F) {
        const float norm = std::sqrt(sum);
        for (float& value : values) value /= norm;
    }
    return values;
}

}  // namespace

EmbeddingModel::EmbeddingModel(std::shared_ptr<local_llm::LlamaBackend> backend,
                               local_llm::LlamaModel model, std::size_t n_embd)
    : m_backend(std::move(backend)), m_model(std::move(model)), m_n_embd(n_embd) {}

TextResult<std::unique_ptr<EmbeddingModel>> EmbeddingModel::load(
    std::shared_ptr<local_llm::LlamaBackend> backend, const std::filesystem::path& path) {
    log::info(LOG_TARGET, "[embedding] loading GGUF model: {}", path.string());
    // Device and split stay llama.cpp's: the GPU backend when there is one, the CPU otherwise.
    auto model =
        local_llm::LlamaModel::load(path, {.gpu_layers = GPU_LAYERS, .main_gpu = std::nullopt});
    if (!model) return std::unexpected("failed to load embedding model: " + model.error());
    // Read before the model is moved into the object below; embed later holds each vector against
    // this width.
    const auto n_embd = static_cast<std::size_t>(model->n_embd());
    log::info(LOG_TARGET, "[embedding] model loaded, n_embd={}", n_embd);
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<EmbeddingModel>(
        new EmbeddingModel(std::move(backend), std::move(*model), n_embd));
}

TextResult<std::vector<float>> EmbeddingModel::embed(std::string_view text, bool is_query) {
    const std::string input =
        is_query ? fmt::format("{}{}", QUERY_INSTRUCTION, text) : std::string(text);
    // llama.cpp would read a NUL as one more byte; the text is refused instead.
    if (input.find('\0') != std::string::npos) {
        return std::unexpected(local_llm::tokenization_error("the text holds a NUL character"));
    }
    auto tokens = m_model.tokenize(input, local_llm::AddStartToken::AsVocabularyPrescribes);
    if (!tokens) return std::unexpected(local_llm::tokenization_error(tokens.error()));
    tokens->push_back(m_model.end_of_sequence());
    if (tokens->size() > MAX_EMBED_TOKENS) {
        log::warn(LOG_TARGET, "[embedding] input truncated from {} to {} tokens", tokens->size(),
                  MAX_EMBED_TOKENS);
        tokens->resize(MAX_EMBED_TOKENS);
    }

    constexpr auto CONTEXT_TOKENS = static_cast<std::uint32_t>(MAX_EMBED_TOKENS);
    // The batch is as large as the context, so the longest input allowed fits in a single decode.
    auto context = local_llm::LlamaEmbedding::create(
        m_model, {.ctx_size = CONTEXT_TOKENS, .batch_size = CONTEXT_TOKENS});
    if (!context) return std::unexpected("context creation failed: " + context.error());
    if (auto decoded = context->decode(*tokens); !decoded) {
        return std::unexpected("decode failed: " + decoded.error());
    }
    auto pooled = context->pooled_embedding();
    if (!pooled) return std::unexpected("failed to get embeddings: " + pooled.error());
    std::vector<float> vector = normalised(std::move(*pooled));
    // Normalising keeps the length, so this compares the model's own output width with the one
    // read at load. A vector of another size is answered as an error and never reaches the caller.
    if (vector.size() != m_n_embd) {
        return std::unexpected(fmt::format("unexpected embedding dimension: got {}, expected {}",
                                           vector.size(), m_n_embd));
    }
    return vector;
}

}  // namespace tolvane::embedding
