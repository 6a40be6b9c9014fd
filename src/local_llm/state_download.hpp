#pragma once
// The model download run against the application's model state: the account
// signs the transfer into the application directory's model folder, the
// state's download lock and status take its progress and outcome, and the
// state's shutting-down flag stops it before a transfer starts.
//
// Errors: download_all_models' (model_download_run.hpp).
// Threads: blocks; any but the main thread and a thread of `blocking`.

#include "infra/executor.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {
struct AuthState;
}

namespace tolvane::local_llm {

struct LlmState;

Result<void> download_models_into_state(LlmState& state, auth::AuthState& auth, Executor& blocking);

}  // namespace tolvane::local_llm
