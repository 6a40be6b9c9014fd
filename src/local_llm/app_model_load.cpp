/*
 * Fills in load_models' inputs from the application's own state, paths and memory reader.
 */
#include "local_llm/app_model_load.hpp"

#include "infra/paths.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_state.hpp"
#include "local_llm/model_files.hpp"
#include "local_llm/model_loading.hpp"
#include "local_llm/state_download.hpp"
#include "memory/system_memory.hpp"

namespace tolvane::local_llm {

// `state.shutting_down` must not be null, as it is dereferenced here. The download callback
// captures the arguments by reference, so it may only run while they are alive.
Result<void> load_models_on_request(LlmState& state, const LlamaBackendHolder& backend,
                                    auth::AuthState& auth, Executor& blocking) {
    return load_models(
        {.state = state,
         .backend = backend.backend,
         .shutting_down = *state.shutting_down,
         .shelf = {.folder = llm_model_dir(paths::app_data_dir()),
                   .memory = memory::read_system_memory,
                   .blocking = &blocking},
         .download = [&] { return download_models_into_state(state, auth, blocking); }});
}

}  // namespace tolvane::local_llm
