#pragma once
// The embedding model's part of the application's set-up and shutdown:
// `EmbeddingState` announcing on "probe:status", the loader on the blocking
// pool (under the managed llama.cpp backend), its release at shutdown, its
// unload action for the memory manager and its start-up check.
//
// Threads: the set-up hook's, once each. Errors: none.

#include <atomic>
#include <memory>

#include "infra/engine_release.hpp"
#include "infra/event_sender.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"

namespace tolvane::memory {
class MemoryManager;
}

namespace tolvane::embedding {

struct EmbeddingState;

std::shared_ptr<EmbeddingState> manage_embedding_state(ManagedState& state, EventSender send);

// Manages the `EmbeddingLoader`; reads the managed `LlamaBackendHolder`.
void manage_embedding_loader(ManagedState& state, Runtime& runtime);

// Shares the process's shutting-down flag; the release raises the indexing
// abort, then drops the model.
EngineRelease embedding_shutdown_release(const std::shared_ptr<EmbeddingState>& embedding,
                                         std::shared_ptr<std::atomic<bool>> shutting_down);

void register_embedding_unload(memory::MemoryManager& manager,
                               std::shared_ptr<EmbeddingState> embedding);

// Detached on the async pool: only looks for the model files; the first
// feature that needs the model loads it.
void start_embedding_status_check(Runtime& runtime, std::shared_ptr<EmbeddingState> embedding);

}  // namespace tolvane::embedding
