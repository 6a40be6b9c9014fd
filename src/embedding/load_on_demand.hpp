#pragma once
// Loading on demand: every feature that embeds first makes sure the model is
// in the slot. A ready engine answers at once; otherwise, under the load
// lock, the model file on disk is loaded on the blocking pool and put in the
// slot, the status going loading, then ready or error. Loads never overlap:
// a second caller waits for the lock and then finds ready.
//
// Errors (texts, passed on unchanged by the callers): "App is shutting down";
// "Embedding model download in progress" (the start-up check or a download
// is running); "Embedding model not downloaded. Download it from Settings >
// Models." (the status left as it was); the load's own text, or the
// blocking-task failure (both stored as `Error`).
// Threads: any but the main thread and a thread of the shelf's executor.

#include <filesystem>
#include <functional>
#include <memory>

#include "embedding/embedder.hpp"
#include "embedding/embedding_state.hpp"
#include "infra/result.hpp"
#include "local_llm/model_files.hpp"

namespace tolvane::embedding {

using ModelLoader =
    std::function<TextResult<std::unique_ptr<Embedder>>(const std::filesystem::path& file)>;

// What loading reads besides the state: where the files are (the shelf's
// executor also runs the load) and how a file becomes a model.
struct EmbeddingLoader {
    local_llm::ModelShelf shelf;
    ModelLoader load;
};

TextResult<void> ensure_loaded(EmbeddingState& state, const EmbeddingLoader& loader);

}  // namespace tolvane::embedding
