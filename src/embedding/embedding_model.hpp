#pragma once
// The loaded embedding model: a GGUF file run in-process by llama.cpp that
// turns one text into one unit vector of `n_embd()` floats (an all-zero
// output stays all zeros). Each call decodes the whole input, at most
// MAX_EMBED_TOKENS tokens, in a context of its own, and reads the output of
// its last token.
//
// Errors: text. load answers "failed to load embedding model: {}"; embed
// answers "tokenization failed: {}", "context creation failed: {}", "decode
// failed: {}", "failed to get embeddings: {}" or "unexpected embedding
// dimension: got {}, expected {}", and the model stays usable after each.
// Threads: both block for seconds and run on the blocking pool; embed is not
// synchronised (the engine's model slot serialises the calls).

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "embedding/embedder.hpp"
#include "infra/result.hpp"
#include "local_llm/llama_model.hpp"

namespace tolvane::local_llm {
class LlamaBackend;
}

namespace tolvane::embedding {

// What a search question is read behind; documents carry no instruction.
inline constexpr std::string_view QUERY_INSTRUCTION =
    "Instruct: Given a writing query, retrieve relevant manuscript passages that answer the "
    "query\nQuery: ";
// The longest input embedded, in tokens; also the context and the batch.
inline constexpr std::size_t MAX_EMBED_TOKENS = 8192;

class EmbeddingModel final : public Embedder {
public:
    // Every layer goes to the GPU when llama.cpp has one; the model keeps
    // `backend` alive for as long as it lives.
    static TextResult<std::unique_ptr<EmbeddingModel>> load(
        std::shared_ptr<local_llm::LlamaBackend> backend, const std::filesystem::path& path);

    TextResult<std::vector<float>> embed(std::string_view text, bool is_query) override;
    std::size_t n_embd() const override { return m_n_embd; }

private:
    EmbeddingModel(std::shared_ptr<local_llm::LlamaBackend> backend, local_llm::LlamaModel model,
                   std::size_t n_embd);

    // Declared before the model, so the model is freed first.
    std::shared_ptr<local_llm::LlamaBackend> m_backend;
    local_llm::LlamaModel m_model;
    std::size_t m_n_embd;
};

}  // namespace tolvane::embedding
