#pragma once
// logit_delete's work: waits for a running download and load (download lock,
// then load lock, both held to the end), unloads both pipelines, announces
// `Idle`, then removes the model folder with everything in it on the blocking
// pool. A folder that is not there is nothing to remove.
//
// Errors: InternalError "failed to delete logit data: {I/O error}"; by then
// the pipelines are gone and the status is `Idle`.
// Threads: blocks on the locks; never the main thread.

#include <filesystem>

#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "local_llm/llm_state.hpp"

namespace tolvane::local_llm {

Result<void> delete_models(LlmState& state, const std::filesystem::path& model_dir,
                           Executor& blocking);

}  // namespace tolvane::local_llm
