#pragma once
// The local language model's part of the application's set-up and shutdown:
// the llama.cpp backend every local model is created under, `LlmState`
// announcing on "logit:status", its release at shutdown, its unload action
// for the memory manager and its start-up check.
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

namespace tolvane::local_llm {

struct LlmState;

// Acquires the backend and manages its `LlamaBackendHolder`.
void manage_llama_backend(ManagedState& state);

std::shared_ptr<LlmState> manage_llm_state(ManagedState& state, EventSender send);

// Shares the process's shutting-down flag; the release raises the chat's
// abort and the generation's stop, then unloads the pipelines under the load lock.
EngineRelease llm_shutdown_release(const std::shared_ptr<LlmState>& llm,
                                   std::shared_ptr<std::atomic<bool>> shutting_down);

void register_llm_unload(memory::MemoryManager& manager, std::shared_ptr<LlmState> llm);

// Detached on the async pool: only looks for the model files; the first
// feature that needs the model loads it.
void start_llm_status_check(Runtime& runtime, std::shared_ptr<LlmState> llm);

}  // namespace tolvane::local_llm
