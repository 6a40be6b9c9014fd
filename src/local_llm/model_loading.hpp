#pragma once
// load_models: makes sure the main and the RAG pipeline are loaded, fetching
// the model files first when none is on disk. The status goes `Loading`, then
// `Ready` or `Error`, each announced. A failing main model fails the call; a
// missing or failing RAG model is logged and tolerated. A second call waits
// on the load lock and then finds `Ready`. The download never runs while the
// load lock is held (download lock before load lock).
//
// Callers hold the memory manager's heavy-service slot for `llm`; this does
// not take it.
//
// Errors: InternalError "App is shutting down", "model files not found after
// download" (answered as unavailable, lacking "local_model"), "load task
// panicked: {}", or load_pipeline's text; the download's error unchanged.
// Threads: blocks; never the main thread. Loads run on the shelf's blocking
// executor.

#include <atomic>
#include <functional>
#include <memory>

#include "infra/result.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_state.hpp"
#include "local_llm/model_files.hpp"

namespace tolvane::local_llm {

struct LoadContext {
    LlmState& state;
    std::shared_ptr<LlamaBackend> backend;
    const std::atomic<bool>& shutting_down;
    ModelShelf shelf;
    // Fetches the model files; run only when none is on disk and the status
    // is not Ready.
    std::function<Result<void>()> download;
};

Result<void> load_models(const LoadContext& context);

// The device a loaded pipeline reports: "CUDA", whatever the pipeline.
std::string_view pipeline_device(const LlmPipeline& pipeline);

}  // namespace tolvane::local_llm
