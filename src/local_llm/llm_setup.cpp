/*
 * Connects the language model's state to the application's managed state, shutdown, memory manager
 * and start-up check. manage_llm_state makes the shared LlmState, and the functions after it
 * capture that pointer in their closures, so the state lives as long as any of them does.
 */
#include "local_llm/llm_setup.hpp"

#include <functional>
#include <mutex>

#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "infra/status_announcer.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_state.hpp"
#include "local_llm/model_files.hpp"
#include "local_llm/startup_status.hpp"
#include "memory/budget.hpp"
#include "memory/manager.hpp"

namespace tolvane::local_llm {

void manage_llama_backend(ManagedState& state) {
    state.manage(std::make_shared<LlamaBackendHolder>(LlamaBackendHolder{LlamaBackend::acquire()}));
}

std::shared_ptr<LlmState> manage_llm_state(ManagedState& state, EventSender send) {
    // "logit:status" goes out by name, as the interface listens for it.
    auto llm =
        std::make_shared<LlmState>(announce_by_name<LlmStatus>(std::move(send), LLM_STATUS_EVENT));
    state.manage(llm);
    return llm;
}

EngineRelease llm_shutdown_release(const std::shared_ptr<LlmState>& llm,
                                   std::shared_ptr<std::atomic<bool>> shutting_down) {
    // This swaps the pointer, not the flag's value: a task that copied the earlier handle would go
    // on watching the old flag.
    llm->shutting_down = std::move(shutting_down);
    return {.name = "local_llm",
            .raise_abort_flags =
                [llm] {
                    // Only atomics are touched in this step, so it cannot get stuck behind a load
                    // or a generation that holds a lock.
                    llm->chat_abort->store(true);
                    llm->generation_stop->store(true);
                },
            .drop_models =
                [llm] {
                    // unload_pipelines lowers generation_stop again when it is done, while
                    // chat_abort stays raised.
                    const std::lock_guard load(*llm->load_lock);
                    unload_pipelines(*llm);
                }};
}

void register_llm_unload(memory::MemoryManager& manager, std::shared_ptr<LlmState> llm) {
    manager.register_unload(memory::ServiceId::Llm,
                            std::make_shared<const std::function<void()>>(
                                [llm = std::move(llm)] { unload_for_memory(*llm); }));
}

void start_llm_status_check(Runtime& runtime, std::shared_ptr<LlmState> llm) {
    // The task keeps a bare pointer to the runtime's blocking executor, so the runtime has to
    // outlive it.
    runtime.spawn([llm = std::move(llm), blocking = &runtime.blocking_executor()] {
        report_startup_llm_status(*llm, {.folder = llm_model_dir(paths::app_data_dir()),
                                         .memory = memory::read_system_memory,
                                         .blocking = blocking});
    });
}

}  // namespace tolvane::local_llm
