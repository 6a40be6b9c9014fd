#pragma once
// The start-up check: announces `Checking`, then `Downloaded` when a model
// file is on disk and `Idle` when none is. It never loads the model; the
// first feature that embeds does.
//
// Errors: none. Threads: a background task on the async pool; the existence
// checks run on the shelf's blocking executor.

#include "embedding/embedding_state.hpp"
#include "local_llm/model_files.hpp"

namespace tolvane::embedding {

void init_status(EmbeddingState& state, const local_llm::ModelShelf& shelf);

}  // namespace tolvane::embedding
