#pragma once
// The start-up check: announces `Checking`, then `Downloaded` when a model
// file is on disk and `Idle` when none is. It never loads the model; the
// first feature that embeds does.
//
// Errors: none. Threads: any; `Checking` is announced on the calling thread,
// and the check and what it found on the shelf's blocking executor, whose task
// this is (nothing waits for it).

#include "embedding/embedding_state.hpp"
#include "infra/task.hpp"
#include "local_llm/model_files.hpp"

namespace tolvane::embedding {

Task<void> init_status(EmbeddingState& state, const local_llm::ModelShelf& shelf);

}  // namespace tolvane::embedding
