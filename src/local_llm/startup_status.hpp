#pragma once
// The start-up check: announces `Checking`, then `Downloaded` when a model
// file is on disk and `Idle` when none is. It never loads a model; the first
// chat or suggestion does.
//
// Errors: none. Threads: any; `Checking` is announced on the calling thread,
// and the check and what it found on the shelf's blocking executor, whose task
// this is (nothing waits for it).

#include "infra/task.hpp"
#include "local_llm/llm_state.hpp"
#include "local_llm/model_files.hpp"

namespace tolvane::local_llm {

Task<void> report_startup_llm_status(LlmState& state, const ModelShelf& shelf);

}  // namespace tolvane::local_llm
