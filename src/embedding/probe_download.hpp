#pragma once
// probe_download's work: the status decides under one write lock whether this
// call downloads (idle or error: it stores checking), so of two calls at once
// exactly one does. The status stays checking through the transfer, whose
// progress goes out as "downloading" events only, and ends downloaded or
// error. The model is not loaded; the first feature that embeds loads it.
//
// Errors (texts): "Embedding model download already in progress" (checking
// or downloading), "Embedding model is loading into memory" (loading), and
// the download's own (model_download_run.hpp), also stored as `Error` (its
// text alone; the answer keeps a full disk's record). A downloaded or ready
// engine answers success at once.
// Threads: blocks; any but the main thread and a thread of the download's
// executor.

#include "embedding/embedding_state.hpp"
#include "embedding/model_download_run.hpp"
#include "infra/result.hpp"

namespace tolvane::embedding {

KindedResult<void> download_into_state(EmbeddingState& state, EmbeddingDownload& download);

}  // namespace tolvane::embedding
