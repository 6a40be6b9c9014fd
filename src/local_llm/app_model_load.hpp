#pragma once
// load_models as the application runs it on a request: the model folder of
// the application directory, the machine's memory, the process's backend,
// and a download of the model files through the account when none is on
// disk. The chat and the inline suggestion reload an unloaded model with it.
//
// Errors: load_models' (model_loading.hpp). Threads: blocks; never the main
// thread or a thread of `blocking`.

#include "infra/executor.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {
struct AuthState;
}

namespace tolvane::local_llm {

struct LlmState;
struct LlamaBackendHolder;

Result<void> load_models_on_request(LlmState& state, const LlamaBackendHolder& backend,
                                    auth::AuthState& auth, Executor& blocking);

}  // namespace tolvane::local_llm
