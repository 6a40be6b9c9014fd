#pragma once
// The start-up check: announces `Checking`, then `Downloaded` when a model
// file is on disk and `Idle` when none is. It never loads a model; the first
// chat or suggestion does.
//
// Errors: none. Threads: a background task on the async pool; the
// existence checks run on the shelf's blocking executor.

#include "local_llm/llm_state.hpp"
#include "local_llm/model_files.hpp"

namespace tolvane::local_llm {

void report_startup_llm_status(LlmState& state, const ModelShelf& shelf);

}  // namespace tolvane::local_llm
