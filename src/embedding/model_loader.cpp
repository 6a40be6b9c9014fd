/*
 * Wraps EmbeddingModel::load in a callable that owns a share of the backend, so the backend lives
 * as long as the callable does.
 */
#include "embedding/model_loader.hpp"

#include "embedding/embedding_model.hpp"

namespace tolvane::embedding {

ModelLoader llama_model_loader(std::shared_ptr<local_llm::LlamaBackend> backend) {
    return [backend = std::move(backend)](
               const std::filesystem::path& file) -> TextResult<std::unique_ptr<Embedder>> {
        return TRY(EmbeddingModel::load(backend, file));
    };
}

}  // namespace tolvane::embedding
