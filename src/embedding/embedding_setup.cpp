/*
 * Connects the embedding engine to the application: it creates and manages the state and the
 * loader, and hands out the actions that shutdown, the memory manager and the start-up check run
 * later. Those actions capture the shared state, so it lives for as long as any of them is held.
 * The llama.cpp backend holder must be managed before the loader is, because the loader takes its
 * backend at once.
 */
#include "embedding/embedding_setup.hpp"

#include <functional>

#include "embedding/embedding_state.hpp"
#include "embedding/load_on_demand.hpp"
#include "embedding/model_files.hpp"
#include "embedding/model_loader.hpp"
#include "embedding/startup_status.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "infra/status_announcer.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/model_files.hpp"
#include "memory/manager.hpp"
#include "memory/system_memory.hpp"

namespace tolvane::embedding {
namespace {

// Loading runs on the blocking pool.
local_llm::ModelShelf application_shelf(Runtime& runtime) {
    // The shelf holds a plain pointer to the runtime's executor, so the runtime must outlive every
    // copy of the shelf.
    return {.folder = embedding_model_dir(paths::app_data_dir()),
            .memory = memory::read_system_memory,
            .blocking = &runtime.blocking_executor()};
}

}  // namespace

std::shared_ptr<EmbeddingState> manage_embedding_state(ManagedState& state, EventSender send) {
    // "probe:status" goes out by name, as the interface listens for it.
    auto embedding = std::make_shared<EmbeddingState>(
        announce_by_name<EmbeddingStatus>(std::move(send), EMBEDDING_STATUS_EVENT));
    // The managed state and the returned handle are the same object, which the other set-up steps
    // then take.
    state.manage(embedding);
    return embedding;
}

void manage_embedding_loader(ManagedState& state, Runtime& runtime) {
    state.manage(std::make_shared<EmbeddingLoader>(EmbeddingLoader{
        .shelf = application_shelf(runtime),
        .load = llama_model_loader(state.get<local_llm::LlamaBackendHolder>()->backend)}));
}

EngineRelease embedding_shutdown_release(const std::shared_ptr<EmbeddingState>& embedding,
                                         std::shared_ptr<std::atomic<bool>> shutting_down) {
    // Replaces the state's handle, so a task that copied the earlier one would go on watching the
    // old flag. Call this before such tasks start.
    embedding->shutting_down = std::move(shutting_down);
    return {.name = "embedding",
            .raise_abort_flags = [embedding] { embedding->indexing_abort->store(true); },
            .drop_models = [embedding] { release_for_shutdown(*embedding); }};
}

void register_embedding_unload(memory::MemoryManager& manager,
                               std::shared_ptr<EmbeddingState> embedding) {
    manager.register_unload(
        memory::ServiceId::Embedding,
        std::make_shared<const std::function<void()>>(
            [embedding = std::move(embedding)] { unload_for_memory(*embedding); }));
}

void start_embedding_status_check(Runtime& runtime, std::shared_ptr<EmbeddingState> embedding) {
    // The shelf is built on the calling thread, before the task is spawned.
    runtime.spawn([embedding = std::move(embedding), shelf = application_shelf(runtime)] {
        init_status(*embedding, shelf);
    });
}

}  // namespace tolvane::embedding
